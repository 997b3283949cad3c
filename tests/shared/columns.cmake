# columns tests
pellomar_add_test(NAME IniFileTest LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniFileTest.cpp LIBS pellomar_shared)
pellomar_add_test(NAME ColInfoTest LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ColInfoTest.cpp LIBS pellomar_shared)
pellomar_add_test(NAME DefaultColInfosTest LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DefaultColInfosTest.cpp LIBS pellomar_shared)
