# utilities tests
pellomar_add_test(NAME UtilMoneyTextTest LABEL unit SOURCES MoneyTextTest.cpp LIBS pellomar_shared)
pellomar_add_test(NAME UtilTextTest LABEL unit SOURCES TextUtilsTest.cpp LIBS pellomar_shared)
pellomar_add_test(NAME UtilLogTest LABEL unit SOURCES LogTest.cpp LIBS pellomar_shared)
pellomar_add_test(NAME UtilFilesNetTest LABEL unit SOURCES FilesNetTest.cpp LIBS pellomar_shared)
pellomar_add_test(NAME UtilUserRightsTest LABEL unit SOURCES UserRightsTest.cpp LIBS pellomar_shared)
pellomar_add_test(NAME UtilPrompterTest LABEL unit SOURCES PrompterTest.cpp LIBS pellomar_shared)
pellomar_add_test(NAME UtilQtPrompterTest LABEL gui SOURCES QtPrompterTest.cpp LIBS pellomar_shared_ui)
pellomar_add_test(NAME UtilFormTextTest LABEL gui SOURCES FormTextTest.cpp LIBS pellomar_shared_ui)
