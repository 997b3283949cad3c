# transport sources (framing, server dispatcher, client connection) are added here
