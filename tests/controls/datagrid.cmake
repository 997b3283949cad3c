# data-grid tests
pellomar_add_test(NAME ColsGridTest LABEL gui
  SOURCES ColsGridTest.cpp
  LIBS pellomar_controls)
