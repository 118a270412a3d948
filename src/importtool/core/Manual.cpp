/*
 * Builds the manual window's text as one string from a fixed list of lines, where each empty entry
 * becomes a blank line between paragraphs. The lines explain laying out columns A to C in a
 * spreadsheet, with an example table, then saving as CSV, dropping the saved file's path into the
 * path field and pressing the import button.
 */
#include "importtool/core/Manual.h"

#include <QStringList>

namespace ksrapo {

// Nothing is read or computed; the same text comes back on every call.
QString importManualText()
{
    // The drawn table lines up in a fixed-pitch font: a full-width character is two columns.
    const QStringList lines = {
        QStringLiteral("***** 使 い 方 *****"),
        QString(),
        QStringLiteral("１）表計算ソフトで"),
        QString(),
        QStringLiteral("　　｜A　 ｜B　　　　 ｜C　　 ｜D"),
        QStringLiteral("　１｜0　 ｜商品名A　 ｜1200　｜"),
        QStringLiteral("　２｜1　 ｜商品名B　 ｜1300　｜"),
        QStringLiteral("　３｜4　 ｜商品名C　 ｜2000　｜"),
        QStringLiteral("　４｜7　 ｜商品名D　 ｜5000　｜"),
        QStringLiteral("　５｜10　｜商品名E　 ｜100　 ｜"),
        QStringLiteral("　６｜11　｜商品名F　 ｜50　　｜"),
        QString(),
        QStringLiteral("というようにデータを配置します"),
        QString(),
        QStringLiteral("A列には商品番号0から999を入力"),
        QStringLiteral("B列には商品名を入力※商品名の末尾に※印を入力しておくと、軽減税率商品となります"),
        QStringLiteral("C列には単価を入力"),
        QStringLiteral("D列以降には何も配置しないでください"),
        QStringLiteral("A列の商品番号は順番は構いません※同じ番号の行があった場合、後の行の情報が登録されます"),
        QStringLiteral("上記例のように作成しない商品Noは省いてください"),
        QStringLiteral("ただし、行は空けないでください"),
        QStringLiteral("データを配置しましたら、CSV形式で保存してください"),
        QString(),
        QStringLiteral("２）手順１）で保存したCSVファイルのパスをインポート元CSVファイル入力欄へドラッグ＆ドロップしてください"),
        QString(),
        QStringLiteral("３）インポートボタンをクリック"),
        QString(),
        QStringLiteral("４）インポートが始まり、自動で完了します"),
        QString(),
        QStringLiteral("※注意：すでにある登録商品データは上書きされますのでご注意ください"),
    };
    // Joining puts a newline only between entries, so the text ends with the overwrite warning and
    // no trailing newline.
    return lines.join(QLatin1Char('\n'));
}

} // namespace ksrapo
