# exchange sources of pellomar_shared
