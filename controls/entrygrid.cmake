# entrygrid
