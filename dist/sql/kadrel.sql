-- Staff register, personnel files and contractors.
-- The schema version: a file made by an older program has a lower one and is brought up to
-- this schema when the program starts.
PRAGMA user_version = 4;

-- IDAKTA: the employee's personnel file (akta.IDA), if one is chosen; the birth date and the
-- other personal data come from it.
CREATE TABLE pracownicy (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    NAZWISKOIMIE VARCHAR(100),
    forma VARCHAR(100),
    DATAZAT DATE,
    DATAKONCAUMOWY DATE,
    URLOP INTEGER,
    URLOPUZAOST INTEGER,
    IDAKTA INTEGER
);
CREATE INDEX pracownicy_datakoncaumowy ON pracownicy (DATAKONCAUMOWY);

CREATE TABLE l4 (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDP INTEGER,
    DATAROZ DATE,
    DATAZAK DATE
);
CREATE INDEX l4_idp ON l4 (IDP);
CREATE INDEX l4_dataroz ON l4 (DATAROZ);

CREATE TABLE spoznienia (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDPrac INTEGER,
    DATA DATE,
    OPIS VARCHAR(200)
);
CREATE INDEX spoznienia_idprac ON spoznienia (IDPrac);
CREATE INDEX spoznienia_data ON spoznienia (DATA);

CREATE TABLE urlopy (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDPrac INTEGER,
    od DATE,
    do DATE
);
CREATE INDEX urlopy_idprac ON urlopy (IDPrac);
CREATE INDEX urlopy_od ON urlopy (od);

-- Medical examinations, BHP training and qualifications: the kind (free text, usually one of
-- the dialog's list), the day it was done, the day it is valid until (empty: no expiry), the
-- document's number, notes, and the position group the validity was proposed for.
CREATE TABLE badania (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDP INTEGER,
    RODZAJ VARCHAR(100),
    DATA DATE,
    WAZNEDO DATE,
    NUMER VARCHAR(60),
    UWAGI VARCHAR(250),
    GRUPA VARCHAR(60)
);
CREATE INDEX badania_idp ON badania (IDP);
CREATE INDEX badania_waznedo ON badania (WAZNEDO);

CREATE TABLE akta (
    IDA INTEGER PRIMARY KEY AUTOINCREMENT,
    NAZWISKOIMIE VARCHAR(100),
    NAZWISKOROD VARCHAR(60),
    IMIONARODZ VARCHAR(100),
    NAZWISKORODMATKI VARCHAR(60),
    DATAURODZ DATE,
    MIEJSCEURODZ VARCHAR(60),
    OBYWATELSTWO VARCHAR(40),
    NIP VARCHAR(13),
    PESEL VARCHAR(11),
    MIEJSCEZAMELD VARCHAR(150),
    TELEFON VARCHAR(20),
    FAX VARCHAR(20),
    EMAIL VARCHAR(100),
    SERIADOW VARCHAR(5),
    NRDOW VARCHAR(10),
    WYKSZTAUCENIE VARCHAR(60),
    NAZWASZKOLY VARCHAR(150),
    ZAWOD VARCHAR(60),
    SPECJALNOSC VARCHAR(60),
    STOPIEN VARCHAR(40),
    TYTUL VARCHAR(40),
    STOSUNEKDOWOJSKA VARCHAR(60),
    STOPIENWOJ VARCHAR(40),
    NUMSPECWOJ VARCHAR(20),
    WKU VARCHAR(60),
    NRKSWOJ VARCHAR(20),
    PRZYDZIALMOB VARCHAR(60),
    OSOBADOWYP VARCHAR(150),
    WYKSZTUZUP TEXT,
    KURSY TEXT,
    STUDIAPOD TEXT
);

CREATE TABLE zatrudnienie (
    IDZ INTEGER PRIMARY KEY AUTOINCREMENT,
    ID INTEGER,
    PRACODAWCA VARCHAR(150),
    STANOWISKO VARCHAR(100),
    OD DATE,
    DOZAT DATE
);
CREATE INDEX zatrudnienie_id ON zatrudnienie (ID);

CREATE TABLE kontr (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NAZWA VARCHAR(150),
    ULICA VARCHAR(100),
    KOD VARCHAR(6),
    MIASTO VARCHAR(60),
    NUP VARCHAR(13),
    REGON VARCHAR(14),
    BANK VARCHAR(100),
    NRRACH VARCHAR(32),
    TELEFON VARCHAR(20),
    FAX VARCHAR(20),
    WWW VARCHAR(100),
    EMAIL VARCHAR(100),
    NOTATKI TEXT
);

-- The firm's own diary entries: a day, an optional time of day ("HH:MM") and a short text.
CREATE TABLE terminarz (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    DATA DATE NOT NULL,
    GODZINA VARCHAR(5),
    OPIS VARCHAR(200) NOT NULL
);
CREATE INDEX terminarz_data ON terminarz (DATA);

-- The firm's own details ("Dane firmy"), which the forms filled from the data take: one row,
-- ID 1, written the first time the details are saved.
CREATE TABLE firma (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    NAZWA VARCHAR(150),
    ULICA VARCHAR(100),
    KOD VARCHAR(6),
    MIASTO VARCHAR(60),
    NIP VARCHAR(13),
    REGON VARCHAR(14),
    REPREZENTANT VARCHAR(100),
    TELEFON VARCHAR(20),
    EMAIL VARCHAR(100)
);
