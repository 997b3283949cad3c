# columns sources of pellomar_shared
