/*
 * Lists every command in a function-local static, built on the first call, so each factory runs
 * only once. The list order is the order of the usage text, and runCli takes the first entry whose
 * name matches.
 */
#include "Cli.h"

#include "ArchiveCommand.h"
#include "CalcCommand.h"
#include "ExchangeCommands.h"
#include "ExportCommands.h"
#include "InvoiceCommand.h"
#include "OpenSaveCommands.h"
#include "PintCommand.h"
#include "PrintCommand.h"
#include "ProductsCommand.h"
#include "ReceiptCommand.h"

namespace ksrapo::cli {

// Each command registers here; its implementation lives in its own file.
const QList<CliCommand>& commands()
{
    static const QList<CliCommand> list = {
        calcCommand(),
        openCommand(),
        saveCommand(),
        printCommand(),
        productsCommand(),
        receiptCommand(),
        exportCommand(),
        linesCommand(),
        invoiceCommand(),
        pintCommand(),
        exchangeCommand(),
        takeoverCommand(),
        archiveCommand(),
    };
    return list;
}

} // namespace ksrapo::cli
