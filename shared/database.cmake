# database sources of pellomar_shared
