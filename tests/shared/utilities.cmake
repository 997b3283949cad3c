# utilities tests
