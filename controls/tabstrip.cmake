# tab strip
