# Chinese texts of Qt's own widgets and the message boxes
pellomar_add_test(NAME ChineseUiTest LABEL gui
  SOURCES ChineseUiTest.cpp
  LIBS pellomar_ui)
pellomar_add_test(NAME NetErrorTextTest LABEL unit
  SOURCES NetErrorTextTest.cpp
  LIBS pellomar_remote)
