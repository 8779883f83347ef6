-- Small hand-made data set for the tests, loaded after schema.sql into an empty database.
--
-- Chapters 01, 17 and 84 with every kind of tariff line, their notes and rates, convergence,
-- installation texts, currencies with weekly rates, favourites and two saved worksheets.
-- Dates are relative to the day the fixture is loaded. Station "0.0.0.0", client "0".

SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci;

-- ---------------------------------------------------------------------------------------------
-- Tariff lines
-- ---------------------------------------------------------------------------------------------

INSERT INTO `tec` (`c`, `cod`, `posicao`, `tipo`, `ant`, `nex`, `naladi`, `descricao`, `ii`, `ipi`,
                   `icms`, `gatt`, `sgpc`, `dumping`, `secex`, `nve`, `aladi`, `pis`, `confins`,
                   `cide`, `tsiscomex`, `mercosul`, `um`, `bk`, `conv`, `datainc`, `obsex`) VALUES
-- Chapter 01: chapter notes, a convergence code on three items.
(1, 1001, '01', 0, 0, 0, NULL, 'ANIMAIS VIVOS', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(2, 1002, '0101', 1, 0, 0, NULL, 'Cavalos, asininos e muares, vivos.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(3, 1003, '0101.2', 2, 0, 0, NULL, '- Cavalos:', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(4, 1004, '0101.21.00', 3, 0, 0, '10', '-- Reprodutores de raça pura', '0', 'NT', ' ', '35', '20', '', '', 'SIM', 'ALADI', '2,1', '9,65', '', '', 'Sem restrição', 'UN', '', '', '2022-04-01', ''),
(5, 1005, '0101.29.00', 3, 0, 0, '1', '-- Outros', '2', 'NT', '', '35', '', '', '', '', '', '2,1', '9,65', '', '', '', 'UN', '', '1', '2022-04-01', '2'),
(6, 1006, '0101.30.00', 3, 0, 0, '', '- Asininos', '4', 'NT', '', '', '', '', '', '', '', 'Reduz', 'Reduz', '', '', '', 'UN', '', '2', '2022-04-01', '4'),
(7, 1007, '0101.90.00', 3, 0, 0, '01019000', '- Outros', '', '0', '', '', '', '', '', '', '', 'Eleva', 'Fixada', '', '', '', 'UN', '', '3', '2022-04-01', '6'),
(8, 1008, '0102', 1, 0, 0, NULL, 'Animais vivos da espécie bovina.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(9, 1009, '0102.2', 2, 0, 0, NULL, '- Bovinos domésticos:', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(10, 1010, '0102.21', 2, 0, 0, NULL, '-- Reprodutores de raça pura', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(11, 1011, '0102.21.10', 3, 0, 0, '', '--- Prenhes ou com cria ao pé', '0', 'NT', '', '', '', 'Antidumping', '', '', '', '2,1', '9,65', '', '', '', 'UN', '', '', '2022-04-01', ''),
(12, 1012, '0102.21.90', 3, 0, 0, '', '--- Outros', 'NT', '0', '', '', '', '', '', '', '', '2,1', '9,65', '', '', '', 'UN', '', '', '2022-04-01', ''),
-- Chapter 17: no chapter notes, accented texts, administrative treatment.
(20, 1020, '17', 0, 0, 0, NULL, 'AÇÚCARES E PRODUTOS DE CONFEITARIA', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(21, 1021, '1701', 1, 0, 0, NULL, 'Açúcares de cana ou de beterraba e sacarose quimicamente pura, no estado sólido.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(22, 1022, '1701.1', 2, 0, 0, NULL, '- Açúcares brutos sem adição de aromatizantes ou de corantes:', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(23, 1023, '1701.14.00', 3, 0, 0, '', '-- Outros açúcares de cana', '16', 'NT', '', '', '', '', 'LI', '', '', '2,1', '9,65', '', 'LI', '', 'KG', '', '', '2022-04-01', ''),
(24, 1024, '1701.9', 2, 0, 0, NULL, '- Outros:', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(25, 1025, '1701.99.00', 3, 0, 0, '', '-- Outros (açúcar "cristal", refinado [branco])', '16', '0', '', '', '', '', '', '', '', '2,1', '9,65', '', '', '', 'KG', '', '', '2022-04-01', ''),
(26, 1026, '1704', 1, 0, 0, NULL, 'Produtos de confeitaria sem cacau (incluído o chocolate branco).', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(27, 1027, '1704.10.00', 3, 0, 0, '', '- Gomas de mascar, mesmo revestidas de açúcar', '18', '5', '', '', '', '', '', '', '', '2,1', '9,65', '', '', '', 'KG', '', '', '2022-04-01', ''),
-- Chapter 84: chapter notes, Ex lines of every kind on one position, BK and BIT marks.
(40, 1040, '84', 0, 0, 0, NULL, 'REATORES NUCLEARES, CALDEIRAS, MÁQUINAS, APARELHOS E INSTRUMENTOS MECÂNICOS, E SUAS PARTES', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(41, 1041, '8418', 1, 0, 0, NULL, 'Refrigeradores, congeladores (freezers) e outros materiais, máquinas e aparelhos para a produção de frio.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(42, 1042, '8418.10.00', 3, 0, 0, '', '- Combinações de refrigeradores e congeladores (freezers), munidos de portas exteriores separadas', '20', '10', '', '', '', '', '', '', '', '2,1', '9,65', '', '', '', 'UN', 'BK', '', '2022-04-01', ''),
(43, 1043, '8418.10.00', 5, 0, 0, '', 'Linha de uso do cálculo', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(44, 1044, '8418.69.99', 50, 0, 0, '90', 'NALADI/SH 8418.69.99', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(45, 1045, '8471', 1, 0, 0, NULL, 'Máquinas automáticas para processamento de dados e suas unidades.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(46, 1046, '8471.30', 2, 0, 0, NULL, '- Máquinas automáticas para processamento de dados, portáteis, de peso não superior a 10 kg:', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(47, 1047, '8471.30.1', 2, 0, 0, NULL, '-- Sem dispositivo de entrada de dados:', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2022-04-01', ''),
(48, 1048, '8471.30.12', 3, 0, 0, '', '--- De peso inferior a 3,5 kg, com teclado alfanumérico', '16', '15', '', '', '', '', '', '', '', '2,1', '9,65', '', '', '', 'UN', 'bit', '', '2022-04-01', ''),
(49, 1049, '8471.30.12', 30, 1, 1, '', 'Ex 001 - Outros', '16', '15', '', '', '', '', '', '', '', '2,1', '9,65', '', '', '', 'UN', 'bit', '', '2023-01-10', ''),
(50, 1050, '8471.30.12', 40, 1, 2, '', 'Ex 002 - Consolidado no GATT', '16', '15', '', '35', '', '', '', '', '', '2,1', '9,65', '', '', '', 'UN', 'bit', '', '2023-01-10', ''),
(51, 1051, '8471.30.12', 41, 1, 3, '', 'Ex 003 - Com IPI reduzido', '16', '0', '', '', '', '', '', '', '', '2,1', '9,65', '', '', '', 'UN', 'bit', '', '2023-01-10', ''),
(52, 1052, '8471.30.12', 42, 1, 4, '', 'Ex 004 - Ex-tarifário de bens de informática', '2', '15', '', '', '', '', '', '', '', '2,1', '9,65', '', '', '', 'UN', 'bit', '', '2023-01-10', ''),
(53, 1053, '8471.30.12', 43, 1, 0, '', 'Texto complementar da posição', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2023-01-10', ''),
(54, 1054, '8471.30.12', 50, 0, 0, '12345678', 'NALADI/SH 8471.30.12', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '2023-01-10', ''),
(55, 1055, '8471.30.19', 3, 0, 0, '', '--- Outras', '16', '15', '', '', '', '', '', '', '', '2,1', '9,65', '', '', '', 'UN', '', '', '2022-04-01', '');

-- Note-code lists: 3-character codes, each followed by one separator.
UPDATE `tec` SET `obsii` = '001 ', `obsipi` = '001 002 ', `obsicms` = '001 ', `obsgatt` = '001 ',
                 `obssgpc` = '001 ', `obsnve` = '001 ', `obsaladi` = '001 ',
                 `obsmercosul` = '001 ', `obspis` = '001 ', `obsconfins` = '001 ' WHERE `c` = 4;
UPDATE `tec` SET `obsii` = '001 002 003 004 005 006 007 008 009 010 ' WHERE `c` = 11;
UPDATE `tec` SET `obsdumping` = '001 099 003 ' WHERE `c` = 11;
UPDATE `tec` SET `obsii` = 'X' WHERE `c` = 12;
UPDATE `tec` SET `obssecex` = '@01 #02 A03 ', `tobssiscomex` = '001 ', `tobsanvisa` = '001 ',
                 `tobsmapa` = '002 ' WHERE `c` = 23;
UPDATE `tec` SET `obssecex` = 'A03 ' WHERE `c` = 25;
UPDATE `tec` SET `obscide` = '001 ', `obstau` = '001 ', `obsii` = '002 ' WHERE `c` = 48;

-- ---------------------------------------------------------------------------------------------
-- Note tables
-- ---------------------------------------------------------------------------------------------

INSERT INTO `ii` (`c`, `cod`, `descricao`, `obs`) VALUES
(1, '001', 'Resolução de exemplo nº 1/2024', '{\\rtf1\\ansi\\deff0 {\\b Nota 001 do II}\\par Al\\u237?quota reduzida a zero.\\par}'),
(2, '001', 'Resolução duplicada', '{\\rtf1\\ansi\\deff0 Nota duplicada, nunca mostrada.\\par}'),
(3, '002', 'Resolução de exemplo nº 2/2024', '{\\rtf1\\ansi\\deff0 Nota 002 do II.\\par}'),
(4, '003', 'Resolução de exemplo nº 3/2024', '{\\rtf1\\ansi\\deff0 Nota 003 do II.\\par}'),
(5, '004', 'Resolução de exemplo nº 4/2024', '{\\rtf1\\ansi\\deff0 Nota 004 do II.\\par}'),
(6, '005', 'Resolução de exemplo nº 5/2024', '{\\rtf1\\ansi\\deff0 Nota 005 do II.\\par}'),
(7, '006', 'Resolução de exemplo nº 6/2024', '{\\rtf1\\ansi\\deff0 Nota 006 do II.\\par}'),
(8, '007', 'Resolução de exemplo nº 7/2024', '{\\rtf1\\ansi\\deff0 Nota 007 do II.\\par}'),
(9, '008', 'Resolução de exemplo nº 8/2024', '{\\rtf1\\ansi\\deff0 Nota 008 do II.\\par}'),
(10, '009', 'Resolução de exemplo nº 9/2024', '{\\rtf1\\ansi\\deff0 Nota 009 do II.\\par}'),
(11, '010', 'Resolução de exemplo nº 10/2024', '{\\rtf1\\ansi\\deff0 Nota 010 do II.\\par}');

INSERT INTO `ipi` (`c`, `cod`, `descricao`, `obs`) VALUES
(1, '001', 'Decreto de exemplo nº 1/2023', '{\\rtf1\\ansi\\deff0 Nota 001 do IPI.\\par}'),
(2, '002', 'Decreto de exemplo nº 2/2023', '{\\rtf1\\ansi\\deff0 Nota 002 do IPI.\\par}');

INSERT INTO `secex` (`c`, `cod`, `descricao`, `obs`) VALUES
(1, '@01', 'Portaria de exemplo nº 1/2024', '{\\rtf1\\ansi\\deff0 Tratamento Siscomex @01.\\par}'),
(2, '#02', 'Portaria de exemplo nº 2/2024', '{\\rtf1\\ansi\\deff0 Anuência #02.\\par}'),
(3, 'A03', 'Portaria de exemplo nº 3/2024', '{\\rtf1\\ansi\\deff0 Nota A03.\\par}');

INSERT INTO `icms` (`c`, `cod`, `descricao`, `obs`) VALUES (1, '001', 'Convênio de exemplo nº 1/2024', '{\\rtf1\\ansi\\deff0 Nota 001 do ICMS.\\par}');
INSERT INTO `dumping` (`c`, `cod`, `descricao`, `obs`) VALUES (1, '001', 'Resolução de exemplo nº 11/2024', '{\\rtf1\\ansi\\deff0 Direito antidumping 001.\\par}'), (2, '003', 'Resolução de exemplo nº 13/2024', '{\\rtf1\\ansi\\deff0 Direito antidumping 003.\\par}');
INSERT INTO `gatt` (`c`, `cod`, `descricao`, `obs`) VALUES (1, '001', 'Lista de concessões de exemplo', '{\\rtf1\\ansi\\deff0 Nota 001 do GATT.\\par}');
INSERT INTO `sgpc` (`c`, `cod`, `descricao`, `obs`) VALUES (1, '001', 'Acordo SGPC de exemplo', '{\\rtf1\\ansi\\deff0 Nota 001 do SGPC.\\par}');
INSERT INTO `nve` (`c`, `cod`, `descricao`, `obs`) VALUES (1, '001', 'Instrução de exemplo nº 1/2024', '{\\rtf1\\ansi\\deff0 Atributos NVE 001.\\par}');
INSERT INTO `mercosul` (`c`, `cod`, `descricao`, `obs`) VALUES (1, '001', 'Decisão CMC de exemplo nº 1/2024', '{\\rtf1\\ansi\\deff0 Nota 001 do Mercosul.\\par}');
INSERT INTO `pis` (`c`, `cod`, `descricao`, `obs`) VALUES (1, '001', 'Lei de exemplo nº 1/2024', '{\\rtf1\\ansi\\deff0 Nota 001 de PIS/COFINS.\\par}');
INSERT INTO `cide` (`c`, `cod`, `descricao`, `obs`) VALUES (1, '001', 'Lei de exemplo nº 2/2024', '{\\rtf1\\ansi\\deff0 Nota 001 da CIDE.\\par}');
INSERT INTO `tau` (`c`, `cod`, `descricao`, `obs`) VALUES (1, '001', 'Portaria de exemplo nº 4/2024', '{\\rtf1\\ansi\\deff0 Nota 001 da TAU.\\par}');
INSERT INTO `anvisa` (`c`, `cod`, `descricao`, `obs`) VALUES (1, '001', 'RDC de exemplo nº 1/2024', '{\\rtf1\\ansi\\deff0 Anuência ANVISA 001.\\par}');
INSERT INTO `mapa` (`c`, `cod`, `descricao`, `obs`) VALUES (1, '002', 'Instrução MAPA de exemplo', '{\\rtf1\\ansi\\deff0 Anuência MAPA 002.\\par}');

-- ---------------------------------------------------------------------------------------------
-- Convergence (Cod 1: set every year, 2: empty from 2020 on, 3: 1998 to 2005 only)
-- and ALADI margins (Cod 11, 12)
-- ---------------------------------------------------------------------------------------------

INSERT INTO `convergencia` (`C`, `Cod`, `x998`, `x999`, `x000`, `x001`, `x002`, `x003`, `x004`,
  `x005`, `x006`, `x007`, `x008`, `x009`, `x010`, `x011`, `x012`, `x013`, `x014`, `x015`, `x016`,
  `x017`, `x018`, `x019`, `x020`, `x021`, `x022`, `x023`, `x024`, `x025`, `x026`, `x027`, `x028`,
  `x029`, `x030`, `tabela`) VALUES
(1, 1, '20', '19', '18', '17', '16', '15', '14', '13', '12', '11', '10', '9', '8', '7', '6', '5', '4', '4', '4', '4', '4', '4', '4', '4', '4', '4', '4', '4', '4', '4', '4', '4', '4', 'TEC'),
(2, 2, '20', '19', '18', '17', '16', '15', '14', '13', '12', '11', '10', '9', '8', '7', '6', '5', '4', '4', '4', '4', '4', '4', '', '', '', '', '', '', '', '', '', '', '', 'TEC'),
(3, 3, '10', '10', '9', '9', '8', '8', '7', '7', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'TEC'),
(4, 11, '40', '40', '50', '50', '60', '60', '70', '70', '80', '80', '90', '90', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', '100', 'ALADI'),
(5, 12, '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '20', '', '', '', '', '', '', '', '', '', '', '', 'ALADI');

-- ---------------------------------------------------------------------------------------------
-- Agreements of 0101.21.00: countries 1 and 3 with margins, 7 the regional preference
-- ---------------------------------------------------------------------------------------------

INSERT INTO `paises` (`cod`, `Pais`, `Descricao`) VALUES
(1, 'Argentina', '{\\rtf1\\ansi\\deff0 Acordo de complementação econômica com a Argentina.\\par}'),
(3, 'Chile', 'Acordo de complementação econômica com o Chile.'),
(7, 'Preferência Regional', 'Preferência tarifária regional.');

INSERT INTO `msg` (`Cod`, `Descricao`) VALUES
(1, '{\\rtf1\\ansi\\deff0 Margem sujeita a certificado de origem.\\par}'),
(2, 'Preferência limitada a cotas anuais.');

INSERT INTO `aladi` (`C`, `COD`, `Posi`, `Pais`, `Msg`, `Tab`) VALUES
(1, 1, '0101.21.00', 1, 1, 11),
(2, 2, '0101.21.00', 3, 2, 12),
(3, 3, '0101.21.00', 7, 2, 11);

-- ---------------------------------------------------------------------------------------------
-- Installation texts: footer, legislation topics, address, D.O.U. date, help topics.
-- Row 25 (tip flag) is left for the tip window to create.
-- ---------------------------------------------------------------------------------------------

INSERT INTO `system` (`C`, `COD`, `Descricao`, `Conteudo`, `OLE`) VALUES
(1, 2, 'Rodapé dos relatórios', 'TEC - base de testes', NULL),
(2, 3, 'Tópicos da legislação', 'Regimes Aduaneiros\nValoração Aduaneira', NULL),
(3, 5, 'Endereço', NULL, '{\\rtf1\\ansi\\deff0 Base de testes\\par Rua de Exemplo, 100\\par}'),
(4, 6, 'Data do D.O.U.', DATE_FORMAT(CURDATE() - INTERVAL 2 DAY, '%d/%m/%Y'), NULL),
(84, 84, 'Históricos', '{\\rtf1\\ansi\\deff0 Ajuda: hist\\u243?ricos.\\par}', NULL),
(85, 85, 'TEC em inglês', '{\\rtf1\\ansi\\deff0 Ajuda: TEC em ingl\\u234?s.\\par}', NULL),
(86, 86, 'TEC em espanhol', '{\\rtf1\\ansi\\deff0 Ajuda: TEC em espanhol.\\par}', NULL),
(89, 89, 'Busca no índice', '{\\rtf1\\ansi\\deff0 Ajuda: busca no \\u237?ndice.\\par}', NULL),
(90, 90, 'Notas', '{\\rtf1\\ansi\\deff0 Ajuda: notas.\\par}', NULL),
(91, 91, 'Item do cálculo', '{\\rtf1\\ansi\\deff0 Ajuda: item.\\par}', NULL),
(92, 92, 'Planilha de uma adição', '{\\rtf1\\ansi\\deff0 Ajuda: planilha de uma adi\\u231?\\u227?o.\\par}', NULL),
(93, 93, 'Planilha de várias adições', '{\\rtf1\\ansi\\deff0 Ajuda: planilha de v\\u225?rias adi\\u231?\\u245?es.\\par}', NULL),
(94, 94, 'Relatório por e-mail', '{\\rtf1\\ansi\\deff0 Ajuda: relat\\u243?rio por e-mail.\\par}', NULL),
(95, 95, 'Impressão do relatório', '{\\rtf1\\ansi\\deff0 Ajuda: impress\\u227?o.\\par}', NULL),
(96, 96, 'Moedas', '{\\rtf1\\ansi\\deff0 Ajuda: moedas.\\par}', NULL),
(97, 97, 'Favoritos', '{\\rtf1\\ansi\\deff0 Ajuda: favoritos.\\par}', NULL),
(98, 98, 'Sumário', '{\\rtf1\\ansi\\deff0 Ajuda: sum\\u225?rio.\\par}', NULL),
(99, 99, 'Tela principal', '{\\rtf1\\ansi\\deff0 Ajuda: tela principal.\\par}', NULL);

-- Chapter notes of 01 and 84 (17 has none), summary, rules, explanatory notes, tips.
INSERT INTO `notas` (`COD`, `capitulo`, `descricao`) VALUES
(1, '01', '{\\rtf1\\ansi\\deff0 {\\b Notas do Cap\\u237?tulo 01}\\par 1. Este Cap\\u237?tulo compreende todos os animais vivos.\\par}'),
(2, '84', '{\\rtf1\\ansi\\deff0 {\\b Notas do Cap\\u237?tulo 84}\\par 1. Este Cap\\u237?tulo n\\u227?o compreende as m\\u243?s.\\par}');
INSERT INTO `sumario` (`COD`, `descricao`) VALUES (1, '{\\rtf1\\ansi\\deff0 Sum\\u225?rio de teste.\\par}');
INSERT INTO `regras` (`COD`, `descricao`) VALUES (1, '{\\rtf1\\ansi\\deff0 Regras gerais de teste.\\par}');
INSERT INTO `nesh` (`c`, `posicao`, `descricao`, `extra`) VALUES
(1, '01', '{\\rtf1\\ansi\\deff0 NESH do Cap\\u237?tulo 01.\\par}', 'ANIMAIS VIVOS'),
(2, '0101', '{\\rtf1\\ansi\\deff0 NESH da posi\\u231?\\u227?o 0101.\\par}', 'CAVALOS VIVOS DE RACA PURA'),
(3, '84', '{\\rtf1\\ansi\\deff0 NESH do Cap\\u237?tulo 84.\\par}', 'MAQUINAS E APARELHOS MECANICOS'),
(4, '8471', '{\\rtf1\\ansi\\deff0 NESH da posi\\u231?\\u227?o 8471.\\par}', 'MAQUINAS AUTOMATICAS PARA PROCESSAMENTO DE DADOS');
INSERT INTO `dicas` (`id`, `Dica`) VALUES
(1, '{\\rtf1\\ansi\\deff0 Dica 1.\\par}'), (2, '{\\rtf1\\ansi\\deff0 Dica 2.\\par}'), (3, '{\\rtf1\\ansi\\deff0 Dica 3.\\par}');

-- English and Spanish tariff (1702 exists only there).
INSERT INTO `tec_ingles` (`posicao`, `descricao`) VALUES
('01', 'LIVE ANIMALS'), ('0101', 'Live horses, asses, mules and hinnies.'),
('0101.21.00', '-- Pure-bred breeding animals (horse, pure-bred)'), ('0101.29.00', '-- Other'),
('0101.30.00', 'Asses, not horse, live'), ('0101.90.00', 'Other (horse) animals'),
('0102', 'Horse meat excluded: live bovine animals'), ('0103', 'Live swine, not horses, 100% pure'),
('1701', 'Cane or beet sugar.'), ('1701.14.00', '-- Other cane sugars'), ('1702', 'Other sugars.');
INSERT INTO `tec_espanhol` (`posicao`, `descricao`) VALUES
('01', 'ANIMALES VIVOS'), ('0101', 'Caballos, asnos, mulos y burdéganos, vivos.'),
('0101.21.00', '-- Reproductores de raza pura'), ('0101.29.00', '-- Los demás'),
('1701', 'Azúcar de caña o de remolacha.'), ('1701.14.00', '-- Los demás azúcares de caña'),
('1702', 'Los demás azúcares.');

-- Administrative treatment of 1701.14.00.
INSERT INTO `siscomex` (`ncm`, `cdregime`, `cdfundamento`, `dspais`, `dsinicio`, `dsupdate`,
                        `dsfinalidade`, `dsanuente`, `cddestaque`, `dtvalidade`, `descricao`,
                        `dsalerta`, `dsli`) VALUES
('1701.14.00', 'Comum', 'Importação', 'Todos', '01/01/2024', '', 'Consumo', 'DECEX', '001', '', 'Impedir embarque sem LI', '', '1'),
('1701.14.00', 'Comum', 'Importação', 'Todos', '01/01/2024', '', 'Consumo', 'MAPA', '002', '', 'Licenciamento não automático', '<font color="red">Alertar</font> antes do embarque', '2'),
('1701.14.00', 'Comum', 'Importação', 'Argentina', '01/01/2024', '', 'Consumo', 'ANVISA', '003', '', 'Registro sanitário', 'Alertar', '3'),
('1701.14.00', 'Drawback', 'Importação', 'Todos', '01/01/2024', '', 'Industrialização', 'DECEX', '004', '', '<font color="red">Impedir</font>', '', '4');

-- Index of goods: one entry equal to a tariff line, one with an address, one whose position the
-- tariff lacks, and texts holding LIKE's own characters.
INSERT INTO `indice` (`C`, `indice`, `descricao`, `posicao`, `url`) VALUES
(1, 'CAVALO', 'Cavalos reprodutores de raça pura', '0101.21.00', ''),
(2, 'CAVALO', '-- Reprodutores de raça pura', '0101.21.00', ''),
(3, 'ACUCAR', 'Açúcar de cana, bruto', '1701.14.00', 'https://www.example.com/acucar'),
(4, 'DICLORO', '1,2-Dicloroetano', '2903.15.00', ''),
(5, 'NOTEBOOK', '"Notebook" (computador portátil)', '8471.30.12', ''),
(6, 'FIO', 'Fios com 100% de algodão', '1701.99.00', ''),
(7, 'FIO', 'Fios de 100 gramas de algodão', '1701.99.00', ''),
(8, 'FIO', 'Fios_de algodão', '1701.99.00', '');

-- Former editions and correlations: 0101.20.10 of 1992/1996 became 0101.21.00, and
-- 0101.90.00 of 2007 was split into 0101.30.00 and 0101.90.00.
INSERT INTO `tec_1992` (`posicao`, `descricao`, `tipo`) VALUES ('0101.20.10', 'Reprodutores de raça pura', 3);
INSERT INTO `tec_1996` (`posicao`, `descricao`, `tipo`) VALUES ('0101.20.10', 'Reprodutores de raça pura', 3);
INSERT INTO `tec_2002` (`posicao`, `descricao`, `tipo`) VALUES ('0101.10.10', 'Reprodutores de raça pura', 3);
INSERT INTO `tec_2007` (`posicao`, `descricao`, `tipo`) VALUES ('0101.10.10', 'Reprodutores de raça pura', 3), ('0101.90.00', 'Outros', 3);
INSERT INTO `correncm` (`id`, `tipo`, `ano1`, `ncm1`, `ano2`, `ncm2`) VALUES
(1, 0, 1992, '0101.20.10', 1996, '0101.20.10'),
(2, 0, 1996, '0101.20.10', 2002, '0101.10.10'),
(3, 0, 2002, '0101.10.10', 2007, '0101.10.10'),
(4, 0, 2007, '0101.10.10', 2012, '0101.21.00'),
(5, 0, 2007, '0101.90.00', 2012, '0101.30.00'),
(6, 0, 2007, '0101.90.00', 2012, '0101.90.00');

-- Rate history of 0101.21.00 (in force) and 0101.29.00 (ended).
INSERT INTO `retroobs` (`cod`, `historico`, `dtinicio`, `dtlimite`) VALUES
('A001', '{\\rtf1\\ansi\\deff0 Resolu\\u231?\\u227?o de exemplo 1/2019.\\par}', '2019-01-01', '2021-12-31'),
('A002', '{\\rtf1\\ansi\\deff0 Resolu\\u231?\\u227?o de exemplo 7/2022.\\par}', '2022-01-01', NULL);
INSERT INTO `retrodesc` (`C`, `Posicao`, `Descricao`, `Tec`, `dtinicio`, `dtlimite`, `tipo`, `nex`, `ObsII`, `ObsIPI`, `ObsPIS`, `ObsCOFINS`) VALUES
(1, '0101.21.00', '{\\rtf1\\ansi\\deff0 Reprodutores de ra\\u231?a pura\\par}', 4, '2019-01-01', NULL, 3, 0, 'H001 ', 'H001 ', '', ''),
(2, '0101.29.00', '{\\rtf1\\ansi\\deff0 Outros\\par}', NULL, '2019-01-01', '2021-12-31', 3, 0, '', '', 'H001 ', 'H001 ');
INSERT INTO `retrotec` (`c`, `posicao`, `tipo`, `aliquota`, `aliquotatec`, `historico`, `coddesc`, `obs`) VALUES
(1, '0101.21.00', 0, '2', '2', 'A001', 1, 'H009 H001 '),
(2, '0101.21.00', 0, '0', '0', 'A002', 1, 'H001 '),
(3, '0101.21.00', 1, 'NT', 'NT', 'A002', 1, ''),
(4, '0101.29.00', 2, '1,65', '1,65', 'A001', 2, ''),
(5, '0101.29.00', 3, '7,6', '7,6', 'A001', 2, ''),
(6, '0101.29.00', 4, '35', '35', 'A001', 2, 'H001 ');
INSERT INTO `retroii` (`C`, `COD`, `DESCRICAO`, `OBS`) VALUES (1, 'H001', 'Nota histórica do II', '{\\rtf1\\ansi\\deff0 Nota hist\\u243?rica H001.\\par}');
INSERT INTO `retroipi` (`C`, `COD`, `DESCRICAO`, `OBS`) VALUES (1, 'H001', 'Nota histórica do IPI', '{\\rtf1\\ansi\\deff0 Nota H001 do IPI.\\par}');
INSERT INTO `retropis` (`C`, `COD`, `DESCRICAO`, `OBS`) VALUES (1, 'H001', 'Nota histórica do PIS', '{\\rtf1\\ansi\\deff0 Nota H001 do PIS.\\par}');
INSERT INTO `retrocofins` (`C`, `COD`, `DESCRICAO`, `OBS`) VALUES (1, 'H001', 'Nota histórica da COFINS', '{\\rtf1\\ansi\\deff0 Nota H001 da COFINS.\\par}');

-- Bulletins (three this year, two last year, one damaged two years ago), legislation, regional
-- ICMS, messages.
INSERT INTO `informe` (`cod`, `cabecalho`, `descricao`, `ano`) VALUES
(1, 'Janeiro', '{\\rtf1\\ansi\\deff0 Informe 1.\\par}', YEAR(CURDATE()) - 1),
(2, 'Julho', '{\\rtf1\\ansi\\deff0 Informe 2.\\par}', YEAR(CURDATE()) - 1),
(3, 'Janeiro', '{\\rtf1\\ansi\\deff0 Informe 3.\\par}', YEAR(CURDATE())),
(4, 'Janeiro', '{\\rtf1\\ansi\\deff0 Informe 4.\\par}', YEAR(CURDATE())),
(5, 'Março', '{\\rtf1\\ansi\\deff0 Informe 5.\\par}', YEAR(CURDATE())),
(6, 'Dezembro', '{\\rtf1\\ansi {\\b Informe 6 danificado', YEAR(CURDATE()) - 2);
INSERT INTO `legislacao` (`COD`, `topico`, `titulo`, `descricao`) VALUES
(1, 'REGIMES ADUANEIROS', 'Drawback', '{\\rtf1\\ansi\\deff0 Texto sobre drawback.\\par}'),
(2, 'REGIMES ADUANEIROS', 'Admissão temporária', '{\\rtf1\\ansi\\deff0 Texto sobre admiss\\u227?o tempor\\u225?ria.\\par}'),
(3, 'valoração aduaneira', 'Acordo de valoração', '{\\rtf1\\ansi\\deff0 Texto sobre valora\\u231?\\u227?o.\\par}'),
(4, 'valoração aduaneira', 'Métodos', '{\\rtf1\\ansi\\deff0 M\\u233?todos de valora\\u231?\\u227?o.\\par}');
INSERT INTO `icmsregional` (`Topico`, `Titulo`, `Descricao`) VALUES
('SP', 'ICMS na importação - SP', '{\\rtf1\\ansi\\deff0 Veja {\\field{\\*\\fldinst HYPERLINK "https://www.example.com/icms-sp"}{\\fldrslt o texto}}.\\par}'),
('RJ', 'ICMS na importação - RJ', '{\\rtf1\\ansi\\deff0 Texto do RJ.\\par}'),
('MG', 'ICMS na importação - MG', '{\\rtf1\\ansi\\deff0 Texto de MG.\\par}'),
('MG', 'Diferimento - MG', '{\\rtf1\\ansi\\deff0 Diferimento em MG.\\par}');
-- Only client TESTE123-9 (and every client whose code starts with TESTE123) has messages that
-- are still current, so the other tests start without the messages window.
INSERT INTO `mensagens` (`C`, `COD`, `cliente`, `Data`, `expira`, `Mensagem`) VALUES
(1, 1, '*', CURDATE() - INTERVAL 30 DAY, CURDATE() - INTERVAL 1 DAY, '{\\rtf1\\ansi\\deff0 Mensagem expirada.\\par}'),
(2, 2, '*', CURDATE() - INTERVAL 3 DAY, NULL, '{\\rtf1\\ansi\\deff0 Mensagem para todos, sem validade.\\par}'),
(3, 3, 'TESTE123', CURDATE() - INTERVAL 2 DAY, CURDATE(), '{\\rtf1\\ansi\\deff0 Mensagem para os clientes TESTE123.\\par}'),
(4, 4, 'TESTE123-9', CURDATE() - INTERVAL 2 DAY, CURDATE() + INTERVAL 10 DAY, '{\\rtf1\\ansi\\deff0 Mensagem para o cliente TESTE123-9: veja {\\field{\\*\\fldinst HYPERLINK "https://www.example.com/aviso"}{\\fldrslt o aviso}}.\\par}'),
(5, 5, '7', CURDATE() - INTERVAL 1 DAY, CURDATE() + INTERVAL 10 DAY, '{\\rtf1\\ansi\\deff0 Mensagem para outro cliente.\\par}');

-- ---------------------------------------------------------------------------------------------
-- Currencies: weekly rates (Monday to Sunday) for the current week and the eleven before it.
-- The yuan lacks the rate of five weeks ago, the Chilean peso has no rates at all.
-- ---------------------------------------------------------------------------------------------

INSERT INTO `codpais` (`cod`, `codigo`, `descricao`, `simbolo`, `pais`) VALUES
(42, '220', 'DOLAR DOS EUA', 'USD', 'ESTADOS UNIDOS'),
(10, '790', 'REAL', 'BRL', 'BRASIL'),
(20, '978', 'EURO', 'EUR', 'UNIAO EUROPEIA'),
(30, '425', 'FRANCO SUICO', 'CHF', 'SUICA'),
(40, '470', 'IENE', 'JPY', 'JAPAO'),
(50, '540', 'LIBRA ESTERLINA', 'GBP', 'REINO UNIDO'),
(60, '706', 'PESO ARGENTINO', 'ARS', 'ARGENTINA'),
(70, '165', 'DOLAR CANADENSE', '', 'CANADA'),
(80, '795', 'IUAN RENMINBI', 'CNY', 'CHINA'),
(90, '150', 'DOLAR AUSTRALIANO', 'AUD', 'AUSTRALIA'),
(95, '715', 'PESO CHILENO', 'CLP', 'CHILE');

INSERT INTO `codmoeda` (`cod`, `codigo`, `descricao`) VALUES
(220, 'USD', 'DOLAR DOS EUA'), (790, 'BRL', 'REAL'), (978, 'EUR', 'EURO'), (425, 'CHF', 'FRANCO SUICO'),
(470, 'JPY', 'IENE'), (540, 'GBP', 'LIBRA ESTERLINA'), (706, 'ARS', 'PESO ARGENTINO'),
(165, 'CAD', 'DOLAR CANADENSE'), (795, 'CNY', 'IUAN RENMINBI'), (150, 'AUD', 'DOLAR AUSTRALIANO');

INSERT INTO `codfator` (`codpais`, `fator`, `dtini`, `dtfim`)
SELECT r.codpais, r.fator,
       CURDATE() - INTERVAL WEEKDAY(CURDATE()) DAY - INTERVAL w.n WEEK,
       CURDATE() - INTERVAL WEEKDAY(CURDATE()) DAY - INTERVAL w.n WEEK + INTERVAL 6 DAY
FROM (SELECT 42 AS codpais, '5,0000' AS fator UNION ALL SELECT 10, '1,0000'
      UNION ALL SELECT 20, '5,4321' UNION ALL SELECT 30, '2,5000'
      UNION ALL SELECT 40, '0,0345678' UNION ALL SELECT 50, '6,8765432'
      UNION ALL SELECT 60, '0,0051' UNION ALL SELECT 70, '3,6000'
      UNION ALL SELECT 80, '0,7000' UNION ALL SELECT 90, '3,3000') AS r
CROSS JOIN (SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3
            UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7
            UNION ALL SELECT 8 UNION ALL SELECT 9 UNION ALL SELECT 10 UNION ALL SELECT 11) AS w
WHERE NOT (r.codpais = 80 AND w.n = 5);

-- ---------------------------------------------------------------------------------------------
-- Users' own rows: favourites (one names a line that no longer exists, one is another
-- client's), counters, station defaults of another station, two saved worksheets.
-- ---------------------------------------------------------------------------------------------

INSERT INTO `favoritos` (`c`, `posicao`, `ip`, `cliente`) VALUES
(4, '0101.21.00', '0.0.0.0', '0'),
(23, '1701.14.00', '0.0.0.0', '0'),
(999, '0101.99.99', '0.0.0.0', '0'),
(48, '8471.30.12', '0.0.0.0', '7');

INSERT INTO `ids` (`id`, `idPlanilha`, `idItem`, `idDiversos`, `cliente`) VALUES (1, 10002, 10004, 10002, '0');

INSERT INTO `planilhacfg` (`IP`, `USUARIO`, `INCIDECPT`, `INCIDEII`, `INCIDEIPI`, `INCIDEPIS`,
                           `INCIDECOFINS`, `INCIDESISCOMEX`, `INCIDEARM`, `INCIDEAFRMM`,
                           `INCIDEOUTROS`, `CLIENTE`) VALUES
('10.0.0.9', 'OUTRA ESTACAO', 1, 1, 1, 1, 1, 2, 0, 0, 0, '0');

-- 10000: single addition with the rates of the latest week, FOB in US dollars, other
-- currency euro. 10001: three additions with typed rates (MOEDA NULL), no OutrasAFRMM or ARM.
INSERT INTO `planilha` (`ID`, `CODIGO`, `NOMEPL`, `USUARIO`, `ARQUIVO`, `DATAATUAL`, `HORA`,
  `VALORFOB`, `MOEDAFOB`, `COTACAOFOB`, `VALORFRETE`, `MOEDAFRETE`, `COTACAOFRE`, `VALORCAPAT`,
  `MOEDACAPAT`, `COTACAOCAP`, `SEGUROVAL`, `VALORSEGUR`, `MOEDASEGUR`, `COTACAOSEG`, `PESO`,
  `QTDEADICAO`, `SISCOMEX`, `MOEDA`, `COTACAOUSD`, `SWIFT`, `COTACAOME`, `TIPO`, `TRANSTIPO`,
  `MARINHA`, `ARM`, `CPT`, `OBS`, `INCIDEII`, `INCIDEIPI`, `INCIDEPIS`, `INCIDECOFINS`,
  `INCIDESISCOMEX`, `INCIDEARM`, `INCIDEAFRMM`, `INCIDEOUTROS`, `VALOROUTROSBR`, `IP`, `CLIENTE`,
  `OutrasAFRMM`) VALUES
(10000, '0000010000', 'IMPORTADORA TESTE', 'ANA', 'cavalos', CURDATE(), '09:30', 1000, '220', 5,
 100, '220', 5, 0, '790', 1, 1, 1, '220', 5, 450, 1, 154.23,
 CURDATE() - INTERVAL WEEKDAY(CURDATE()) DAY, 5, '978', 5.4321, 1, 1, 0, 0, 1,
 'Planilha de teste', 1, 1, 1, 1, 1, 0, 0, 0, 0, '0.0.0.0', '0', 0),
(10001, '0000010001', 'COMERCIAL EXEMPLO', 'BRUNO', 'maquinas', CURDATE(), '14:05', 3000, '220',
 5.1, 200, '978', 5.5, 50, '790', 1, 0, 30, '220', 5.1, 35, 3, 214.5, NULL, 5.1, '978', 5.5, 2,
 0, 1, NULL, 0, '', 1, 1, 1, 1, 1, 0, 0, 0, 120, '0.0.0.0', '0', NULL);

INSERT INTO `item` (`ID`, `PLANILHA`, `ITEM`, `NCM`, `TIPO`, `C`, `DESCRICAO`, `COMENTARIO`,
  `TEXTO`, `UNIDADE`, `NVE`, `SECEX`, `TECII`, `TECIPI`, `TECPIS`, `TECCOFINS`, `TECICMS`, `QTDE`,
  `PESO`, `TIPOII`, `TIPOIPI`, `TIPOPIS`, `TIPOCOFINS`, `TIPOICMS`, `PERCII`, `PERCIPI`,
  `PERCPIS`, `PERCCOFINS`, `PERCICMS`, `MOEDAFOB`, `COTACAOFOB`, `VALORFOB`, `ACORDO`, `MARGEM`,
  `IP`, `CLIENTE`) VALUES
(10000, 10000, 1, '0101.21.00', 3, 4, '-- Reprodutores de raça pura', '', '-- Reprodutores de raça pura', 'UN', 'NÃO', '', '0', 'NT', '2,1', '9,65', ' ', 1, 450, 0, 0, 0, 0, 0, 0, 0, 2.1, 9.65, 18, '220', 5, 1000, 0, 0, '0.0.0.0', '0'),
(10001, 10001, 1, '8471.30.12', 42, 52, 'Ex 004 - Ex-tarifário de bens de informática', ' (lote 1)', 'Ex 004 - Ex-tarifário de bens de informática (lote 1)', 'UN', '', '', '2', '15', '2,1', '9,65', '', 10, 20, 0, 0, 0, 0, 0, 2, 15, 2.1, 9.65, 18, '220', 5.1, 2000, 0, 0, '0.0.0.0', '0'),
(10002, 10001, 2, '8418.10.00', 3, 42, '- Combinações de refrigeradores e congeladores (freezers), munidos de portas exteriores separadas', '', '- Combinações de refrigeradores e congeladores (freezers), munidos de portas exteriores separadas', 'UN', 'SIM', '', '20', '10', '2,1', '9,65', '', 2, 10, 1, 0, 0, 0, 0, 14, 10, 2.1, 9.65, 18, '220', 5.1, 700, 4, 35, '0.0.0.0', '0'),
(10003, 10001, 3, '1701.14.00', 3, 23, '-- Outros açúcares de cana', '', '-- Outros açúcares de cana', 'KG', 'NÃO', 'LI', '16', 'NT', '2,1', '9,65', '', 0, 5, 0, 0, 0, 0, 1, 16, 0, 2.1, 9.65, 0, '220', 5.1, 300, 1, 20, '0.0.0.0', '0');

INSERT INTO `debito` (`id`, `Planilha`, `Descricao`, `ValorBR`, `ValorUSD`, `ValorME`, `ip`, `CLIENTE`) VALUES
(10000, 10000, 'Despachante', 800, 160, 147.27, '0.0.0.0', '0'),
(10001, 10001, 'Despachante', 1200, 235.29, 218.18, '0.0.0.0', '0'),
(10002, 10001, 'Frete interno', 450.5, 88.33, 81.91, '0.0.0.0', '0');
