# DataSetModel
