# database tests
pellomar_add_test(NAME SchemaStatementsTest LABEL unit SOURCES SchemaStatementsTest.cpp LIBS pellomar_shared)
pellomar_add_test(NAME SchemaTest LABEL integration SOURCES SchemaTest.cpp LIBS pellomar_shared)
