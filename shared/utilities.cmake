# utilities sources of pellomar_shared
