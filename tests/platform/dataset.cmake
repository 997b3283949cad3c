pellomar_add_test(NAME DecimalTest LABEL unit
  SOURCES DecimalTest.cpp
  LIBS pellomar_dataset)

pellomar_add_test(NAME DataPacketTest LABEL unit
  SOURCES DataPacketTest.cpp
  LIBS pellomar_dataset)
