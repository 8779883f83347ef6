#pragma once

#include "platform/richtext/PagedDocument.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariantMap>
#include <array>
#include <functional>
#include <memory>

class Connection;
class Dataset;
class QTextCursor;

// The rich-text reports of the TEC report window: the classification chain of the current
// position, and the analytic report with its notes, consenting agencies and legal acts.
namespace AnaliticoTEC {

// The thirteen note boxes, in the window's order.
enum Nota
{
    II,
    IPI,
    PIS,
    ICMS,
    CIDE,
    Defesa,
    Tratamento,
    NVE,
    GATT,
    SGPC,
    Mercosul,
    UM,
    Resumo
};
constexpr int NotasCount = 13;
using Notas = std::array<bool, NotasCount>;

// Appends the notes of a note-code list (three characters per entry, one separator) read from
// a note table. The notes window's assembly fills this in; until then the report's own one
// runs (each note's RTF, a centred dashed separator between notes).
using MontadorNotas =
    std::function<void(QTextCursor &cursor, const QString &codigos, const QString &tabela)>;
void SetMontadorNotas(MontadorNotas montador);

// The report's own assembly of a note-code list.
void MontarRTF(Connection &db, QTextCursor &cursor, const QString &codigos, const QString &tabela);

// The legal-acts lines of a note-code list: "       - " + the act of each entry found, then
// an empty line.
QStringList MontaResumo(Connection &db, const QString &codigos, const QString &tabela);

// Whether the current line can have an analytic report: a full item, not a calculation line.
bool PossuiObservacoes(const Dataset &qtec);

// The body of the analytic report of the current line of `qtec`.
void ImprimeAnalitico(Connection &db, const Dataset &qtec, const Notas &notas,
                      QTextDocument *RichEdit1);

// A printable report: its text, page header and footer, as the preview window takes them.
struct Documento
{
    QTextEdit RichEdit3;
    QTextDocument Header;
    QTextDocument Footer;
    PageSetup Page;
    std::unique_ptr<PagedDocument> Paginas() const;
};

// `corpo`'s text under the common header with `titulo`, the classification table of the
// current line above it, and the common footer. Throws TecError.
std::unique_ptr<Documento> MontaDocumento(Connection &db, const Dataset &qtec,
                                          const QString &titulo, const QTextDocument &corpo);

// The classification table of AUXREP-like rows (fields posicao, naladi, descrico, ii, ipi, pis,
// cofins, gatt, tipo) under the common header and above the common footer: the printed quick
// lists of the main window. Throws TecError.
std::unique_ptr<Documento> MontaDocumentoLinhas(Connection &db, const QString &titulo,
                                                const QList<QVariantMap> &linhas);

// Mail mode of a rich-text report: the document as a PDF to the mail program under
// "[TEC] - " + the title.
bool EnviaEmail(const PagedDocument &documento, const QString &titulo);

} // namespace AnaliticoTEC
