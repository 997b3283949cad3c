# entry-grid tests
pellomar_add_test(NAME controls_stringgrid LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyStringGridTest.cpp
  LIBS pellomar_controls)
pellomar_add_test(NAME controls_stringgrid2 LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyStringGrid2Test.cpp
  LIBS pellomar_controls)
