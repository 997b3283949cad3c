# the wire contract of the remote methods and the client proxy over it
target_sources(pellomar_shared PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RemoteContract.h ${CMAKE_CURRENT_LIST_DIR}/RemoteContract.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerMethodsClient.h ${CMAKE_CURRENT_LIST_DIR}/ServerMethodsClient.cpp
)
