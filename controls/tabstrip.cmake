# closable tab strip of the client's main window
target_sources(pellomar_controls PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MyPageControl.h ${CMAKE_CURRENT_LIST_DIR}/MyPageControl.cpp
)
