pellomar_add_test(NAME RemoteValueTest LABEL unit
  SOURCES RemoteValueTest.cpp
  LIBS pellomar_remote)
