# tab-strip tests
pellomar_add_test(NAME MyPageControlTest LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyPageControlTest.cpp
  LIBS pellomar_controls)
