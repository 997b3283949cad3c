# database sources of pellomar_shared: schema databases, clear-data statements,
# the query-result holder and SQL quoting.
target_sources(pellomar_shared PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SqlText.h
  ${CMAKE_CURRENT_LIST_DIR}/AccountSetDb.h ${CMAKE_CURRENT_LIST_DIR}/AccountSetDb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyDataSet.h ${CMAKE_CURRENT_LIST_DIR}/MyDataSet.cpp
)
target_link_libraries(pellomar_shared PUBLIC pellomar_firebird)
