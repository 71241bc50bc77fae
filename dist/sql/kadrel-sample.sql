-- Sample rows: fictional people and firms.
INSERT INTO pracownicy (NAZWISKOIMIE, forma, DATAZAT, DATAKONCAUMOWY, URLOP, URLOPUZAOST) VALUES
    ('Kowalska Anna', 'Księgowa', '2015-04-01', NULL, 26, 14),
    ('Nowak Łukasz', 'Magazynier', '2019-09-16', '2027-09-15', 20, 20),
    ('Wiśniewski Paweł', 'Kierowca kat. C', '2021-02-01', '2026-12-31', 26, 5),
    ('Zając Małgorzata', 'Specjalistka ds. kadr', '2018-06-11', NULL, 26, 19),
    ('Żółkiewski Grzegorz', 'Kierownik zmiany', '2012-01-02', NULL, 26, 22);

INSERT INTO badania (IDP, RODZAJ, DATA, WAZNEDO, NUMER, UWAGI, GRUPA) VALUES
    (1, 'Badanie wstępne', '2015-03-25', '2018-03-25', 'ML/112/2015', NULL, NULL),
    (1, 'Szkolenie wstępne BHP', '2015-04-01', NULL, NULL, NULL, 'administracyjno-biurowe'),
    (1, 'Badanie okresowe', '2024-03-11', '2029-03-11', 'ML/318/2024', NULL, NULL),
    (1, 'Szkolenie okresowe BHP', '2021-03-15', '2027-03-15', 'SZ/21/044', NULL, 'administracyjno-biurowe'),
    (2, 'Badanie wstępne', '2019-09-10', '2021-09-10', 'ML/77/2019', NULL, NULL),
    (2, 'Szkolenie wstępne BHP', '2019-09-16', NULL, NULL, NULL, 'robotnicze'),
    (2, 'Badanie okresowe', '2024-12-30', '2026-12-30', 'ML/902/2024', NULL, NULL),
    (2, 'Szkolenie okresowe BHP', '2024-09-02', '2027-09-02', 'SZ/24/190', NULL, 'robotnicze'),
    (3, 'Badanie wstępne', '2021-01-25', '2023-01-25', 'ML/15/2021', NULL, NULL),
    (3, 'Szkolenie wstępne BHP', '2021-02-01', NULL, NULL, NULL, 'robotnicze'),
    (3, 'Badanie okresowe', '2023-11-30', '2026-11-30', 'ML/655/2023', 'kierowca: badania psychotechniczne osobno', NULL),
    (3, 'Szkolenie okresowe BHP', '2024-01-15', '2027-01-15', 'SZ/24/012', NULL, 'robotnicze'),
    (4, 'Badanie wstępne', '2018-06-04', '2021-06-04', 'ML/201/2018', NULL, NULL),
    (4, 'Szkolenie wstępne BHP', '2018-06-11', NULL, NULL, NULL, 'administracyjno-biurowe'),
    (4, 'Badanie okresowe', '2025-05-20', '2030-05-20', 'ML/410/2025', NULL, NULL),
    (4, 'Szkolenie okresowe BHP', '2023-06-05', '2029-06-05', 'SZ/23/101', NULL, 'administracyjno-biurowe'),
    (5, 'Badanie wstępne', '2011-12-20', '2014-12-20', 'ML/990/2011', NULL, NULL),
    (5, 'Szkolenie wstępne BHP', '2012-01-02', NULL, NULL, NULL, 'kierujący pracownikami'),
    (5, 'Badanie okresowe', '2025-06-02', '2028-06-02', 'ML/455/2025', NULL, NULL),
    (5, 'Szkolenie okresowe BHP', '2022-05-10', '2027-05-10', 'SZ/22/078', NULL, 'kierujący pracownikami'),
    (5, 'Szkolenie z pierwszej pomocy', '2025-10-14', '2027-10-14', 'PP/25/031', NULL, NULL);

INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES
    (2, '2026-02-09', '2026-02-15'),
    (3, '2026-10-05', '2026-10-16'),
    (3, '2026-11-23', '2026-11-27'),
    (5, '2026-03-02', '2026-03-06');

INSERT INTO spoznienia (IDPrac, DATA, OPIS) VALUES
    (2, '2026-05-12', 'Spóźnienie 15 minut – korek na obwodnicy'),
    (2, '2026-11-03', 'Spóźnienie 40 minut, odpracowane tego samego dnia'),
    (4, '2026-07-21', 'Awaria pociągu, zaświadczenie od przewoźnika');

INSERT INTO urlopy (IDPrac, od, do) VALUES
    (1, '2026-07-06', '2026-07-17'),
    (1, '2026-12-21', '2026-12-31'),
    (3, '2026-08-10', '2026-08-28'),
    (4, '2026-05-04', '2026-05-08'),
    (5, '2026-06-22', '2026-06-26');

INSERT INTO akta (NAZWISKOIMIE, NAZWISKOROD, IMIONARODZ, NAZWISKORODMATKI, DATAURODZ, MIEJSCEURODZ,
                  OBYWATELSTWO, NIP, PESEL, MIEJSCEZAMELD, TELEFON, EMAIL, SERIADOW, NRDOW,
                  WYKSZTAUCENIE, NAZWASZKOLY, ZAWOD, SPECJALNOSC, TYTUL, STOSUNEKDOWOJSKA,
                  OSOBADOWYP, KURSY) VALUES
    ('Kowalska Anna', 'Malinowska', 'Jan, Elżbieta', 'Król', '1984-03-14', 'Łódź', 'polskie',
     '7251002046', '84031412340', 'ul. Piotrkowska 12 m. 4, 90-001 Łódź', '601 200 300',
     'anna.kowalska@example.pl', 'ABC', '123456', 'wyższe', 'Uniwersytet Łódzki',
     'ekonomista', 'rachunkowość', 'magister', 'nie dotyczy',
     'Jan Kowalski (mąż), tel. 602 300 400',
     'Kurs kadry i płace – 2016
Szkolenie okresowe BHP – 2024'),
    ('Nowak Łukasz', 'Nowak', 'Marek, Teresa', 'Wójcik', '1995-11-02', 'Zgierz', 'polskie',
     NULL, '95110254317', 'ul. Długa 3, 95-100 Zgierz', '512 345 678', NULL, 'DEF', '654321',
     'zasadnicze zawodowe', 'Zespół Szkół Zawodowych nr 2 w Zgierzu', 'magazynier-logistyk',
     NULL, NULL, 'uregulowany', 'Teresa Nowak (matka), tel. 42 716 00 00',
     'Uprawnienia UDT na wózki jezdniowe – 2020');

INSERT INTO zatrudnienie (ID, PRACODAWCA, STANOWISKO, OD, DOZAT) VALUES
    (1, 'Biuro Rachunkowe „Bilans” s.c.', 'Młodsza księgowa', '2008-07-01', '2015-03-31'),
    (1, 'Przedsiębiorstwo Handlowe „Zorza” sp. z o.o.', 'Księgowa', '2015-04-01', NULL),
    (2, 'Hurtownia Spożywcza „Ziarenko”', 'Pomocnik magazyniera', '2015-07-01', '2019-08-31');

INSERT INTO kontr (NAZWA, ULICA, KOD, MIASTO, NUP, REGON, BANK, NRRACH, TELEFON, FAX, WWW, EMAIL,
                   NOTATKI) VALUES
    ('Biuro Rachunkowe „Bilans” s.c.', 'ul. Kościuszki 45', '90-418', 'Łódź', '7270001125',
     '472000112', 'Bank Spółdzielczy w Łodzi', '94345678901234567890123456', '42 630 11 22',
     NULL, 'www.bilans.example.pl', 'biuro@bilans.example.pl',
     'Obsługa księgowa od 2015 r.
Faktury do 10. dnia miesiąca.'),
    ('Ochrona Pracy Serwis – Jerzy Śliwa', 'ul. Żeromskiego 7', '95-200', 'Pabianice',
     '7312223340', '100200300', NULL, NULL, '604 111 222', NULL, NULL,
     'sliwa@bhp.example.pl', 'Szkolenia okresowe BHP i ocena ryzyka zawodowego.'),
    ('Transport Ciężarowy „Ząbek” sp. z o.o.', 'al. Włókniarzy 180', '91-036', 'Łódź',
     '9475556678', '301234564', 'PKO BP', '41102030004000500060007000', '42 640 50 50',
     '42 640 50 51', NULL, 'zamowienia@zabek.example.pl', NULL);
