# transport tests
pellomar_add_test(NAME RemoteFrameCodecTest LABEL unit
  SOURCES RemoteFrameCodecTest.cpp
  LIBS pellomar_remote)
pellomar_add_test(NAME RemoteTransportTest LABEL integration
  SOURCES RemoteTransportTest.cpp
  LIBS pellomar_remote pellomar_shared)
pellomar_add_test(NAME platform_remote_server_limits LABEL integration
  SOURCES RemoteServerLimitsTest.cpp
  LIBS pellomar_remote)
pellomar_add_test(NAME platform_remote_login_throttle LABEL integration
  SOURCES LoginThrottleTest.cpp
  LIBS pellomar_remote)
