# proxy sources
target_sources(pellomar_shared PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ServerMethodsClient.h ${CMAKE_CURRENT_LIST_DIR}/ServerMethodsClient.cpp
)
