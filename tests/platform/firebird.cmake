# firebird tests
