# exchange sources of pellomar_shared: change commands and their queue
target_sources(pellomar_shared PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CommandInfo.h ${CMAKE_CURRENT_LIST_DIR}/CommandInfo.cpp
)
