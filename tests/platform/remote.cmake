# remote tests
