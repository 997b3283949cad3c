# columns sources of pellomar_shared
target_sources(pellomar_shared PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.h ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColInfo.h ${CMAKE_CURRENT_LIST_DIR}/ColInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XtszInfo.h ${CMAKE_CURRENT_LIST_DIR}/XtszInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DefaultColInfos.h ${CMAKE_CURRENT_LIST_DIR}/DefaultColInfos.cpp
)
