# dataset tests
