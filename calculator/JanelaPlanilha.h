#pragma once

class QWidget;

// The look the worksheet forms share.
namespace JanelaPlanilha {

// The worksheet forms fill the screen's work area, with a fixed border and only the close
// button of the system menu.
void OcupaAreaDeTrabalho(QWidget *janela);

// A total that disagrees with what it should add up to: red, else the plain box.
void Destaca(QWidget *campo, bool difere);

} // namespace JanelaPlanilha
