#pragma once

#include "calculator/calculo/Calculo.h"

#include <QString>
#include <functional>
#include <initializer_list>

class QComboBox;
class QWidget;
class TdmCalculo;

// What both worksheet windows do alike around the editing of a worksheet: the name lists of the
// header, the required fields, saving the calculated working rows, the close question, the
// deletion of this station's working rows when the window closes, "E&xcluir Planilha" and the
// help button.
namespace EncerramentoPlanilha {

// The client and user name lists: the names of saved worksheets, of every client when the
// database is the shared one, else of this client and station.
void PreencheListas(TdmCalculo &dm, QComboBox *cliente, QComboBox *usuario);

// A required field: missing or not, what to ask for, and where the user is sent.
struct Exigencia
{
    bool falta;
    const char *pedido; // "o nome do cliente." …
    QWidget *foco;
};
// The first missing field is told ("CAMPO OBRIGATÓRIO NÃO PREENCHIDO") and focused, after
// `mostra` has brought its page to front; false then.
bool Confere(QWidget *janela, std::initializer_list<Exigencia> exigencias,
             const std::function<void(QWidget *foco)> &mostra = {});
// A name of blanks is no name.
bool vazio(const QComboBox *nome);

// Saves the worksheet's working rows, calculated just before (`calculo` is how that went): an
// opened worksheet (`tag` 1) as a new one when the user wants it, else in place. Nothing is
// saved with figures no calculation made. Tells the user the outcome; false when nothing was
// saved. A failure (a TecError) leaves the saved worksheet and the working rows as they were.
bool Grava(TdmCalculo &dm, QWidget *janela, int tag, const calculo::Status &calculo);

// The close question; true when the window may close.
bool ConfirmaSaida(QWidget *janela);

// Closing a worksheet window: asked unless `semPerguntar` (after a save, a cancel or a
// deletion), then pending edits dropped and this station's working rows of worksheet `id`
// deleted. False when the user keeps the window open.
bool Fecha(TdmCalculo &dm, QWidget *janela, int id, bool semPerguntar);

// This station's working rows of worksheet `id` go; another station's copy of it stays. A save
// of this station left unfinished is brought to a whole saved worksheet first. The user is told
// of a failure; false then.
bool ApagaTrabalho(TdmCalculo &dm, int id, QWidget *janela);

// "E&xcluir Planilha": asks, refuses a worksheet another station has open, deletes this
// station's working and saved rows of it. True when it was deleted: the window then closes
// without asking.
bool Exclui(TdmCalculo &dm, QWidget *janela, int tag, const QString &codigo);

// "Aj&uda": the help text of topic `topico`, or the message that it is missing.
void Ajuda(TdmCalculo &dm, int topico, QWidget *janela);

} // namespace EncerramentoPlanilha
