# transport sources (framing, server dispatcher, client connection) are added here
target_sources(pellomar_remote PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FrameCodec.h ${CMAKE_CURRENT_LIST_DIR}/FrameCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameSocket.h ${CMAKE_CURRENT_LIST_DIR}/FrameSocket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteDispatcher.h ${CMAKE_CURRENT_LIST_DIR}/RemoteDispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteServerLimits.h
  ${CMAKE_CURRENT_LIST_DIR}/RemoteWorkerPool.h ${CMAKE_CURRENT_LIST_DIR}/RemoteWorkerPool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteServerConnection.h ${CMAKE_CURRENT_LIST_DIR}/RemoteServerConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteServer.h ${CMAKE_CURRENT_LIST_DIR}/RemoteServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoginThrottle.h ${CMAKE_CURRENT_LIST_DIR}/LoginThrottle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteCallContext.h
  ${CMAKE_CURRENT_LIST_DIR}/RemoteConnection.h ${CMAKE_CURRENT_LIST_DIR}/RemoteConnection.cpp
)
