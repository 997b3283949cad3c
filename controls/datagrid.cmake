# datagrid
