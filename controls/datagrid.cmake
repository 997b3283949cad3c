# data-grid binding sources
target_sources(pellomar_controls PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ColsGrid.h ${CMAKE_CURRENT_LIST_DIR}/ColsGrid.cpp
)
target_link_libraries(pellomar_controls PUBLIC pellomar_grid)
