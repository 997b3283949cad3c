# entry-grid tests
pellomar_add_test(NAME MyStringGridTest LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyStringGridTest.cpp
  LIBS pellomar_controls)
pellomar_add_test(NAME MyStringGrid2Test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyStringGrid2Test.cpp
  LIBS pellomar_controls)
