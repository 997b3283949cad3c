#pragma once

class ReportDataSources;

// The report functions the client offers templates, for programs outside the client
// (the command-line renderer, tests): the money text and the capital digit under
// "Vantoric函数", and for documents with lines the line count and minimum line count.
void registerMoneyFunctions(ReportDataSources &data);
void registerDocumentFunctions(ReportDataSources &data, int lineCount, int minimumLines);
