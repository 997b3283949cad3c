# grid tests
pellomar_add_test(NAME DataSetModelTest LABEL unit
  SOURCES DataSetModelTest.cpp
  LIBS pellomar_dataset)
pellomar_add_test(NAME GridWidgetTest LABEL gui
  SOURCES GridWidgetTest.cpp
  LIBS pellomar_grid)
# A picture of a filled grid, to look at by eye (not a test): run under xvfb-run -a.
add_executable(grid_screenshot grid_screenshot.cpp)
target_link_libraries(grid_screenshot PRIVATE pellomar_grid)
