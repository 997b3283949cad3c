# firebird tests
pellomar_add_test(NAME FbSqlTextTest LABEL unit SOURCES FbSqlTextTest.cpp LIBS pellomar_firebird)
pellomar_add_test(NAME FbLayerTest LABEL integration SOURCES FbLayerTest.cpp LIBS pellomar_firebird)
pellomar_add_test(NAME FbStopSignalsTest LABEL integration SOURCES FbStopSignalsTest.cpp LIBS pellomar_firebird)
