pellomar_add_test(NAME CommandInfoTest LABEL unit
  SOURCES CommandInfoTest.cpp
  LIBS pellomar_shared)
pellomar_add_test(NAME RemoteContractTest LABEL unit
  SOURCES RemoteContractTest.cpp
  LIBS pellomar_shared)
