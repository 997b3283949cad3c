# tab strip tests
