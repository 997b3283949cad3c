# DataSetModel: Qt table model over a packet, for the grids.
target_sources(pellomar_dataset PRIVATE
  DataSetModel.h DataSetModel.cpp
)
