pellomar_add_test(NAME CommandInfoTest LABEL unit
  SOURCES CommandInfoTest.cpp
  LIBS pellomar_shared)
