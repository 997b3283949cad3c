# entry-grid sources: the editable string grids and their column-model binding
target_sources(pellomar_controls PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MyStringGrid.h ${CMAKE_CURRENT_LIST_DIR}/MyStringGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyStringGrid2.h ${CMAKE_CURRENT_LIST_DIR}/MyStringGrid2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColsStrGrid.h ${CMAKE_CURRENT_LIST_DIR}/ColsStrGrid.cpp
)
