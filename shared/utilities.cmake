# utilities sources of pellomar_shared: messages, error log, ini access, text,
# money text, MD5, IPv4 names, folders, operators and rights.
target_sources(pellomar_shared PRIVATE
  Utils.h
  Messages.h Messages.cpp
  Log.h Log.cpp
  LogText.h LogText.cpp
  Ini.h Ini.cpp
  Text.h Text.cpp
  Money.h Money.cpp
  Md5.h Md5.cpp
  Net.h Net.cpp
  Folders.h Folders.cpp
  User.h User.cpp
  LocalTimeZone.h LocalTimeZone.cpp
)
target_link_libraries(pellomar_shared PUBLIC pellomar_prompt Qt6::Network)

# Form helpers need widgets; programs with windows link this one as well.
add_library(pellomar_shared_ui STATIC FormText.h FormText.cpp)
target_link_libraries(pellomar_shared_ui PUBLIC pellomar_shared pellomar_ui Qt6::Widgets)
