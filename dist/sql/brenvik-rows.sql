-- Second document base: electrical safety and related BHP documents. Its files are the
-- main base's own, so patch is the folder below druki\, ending in a backslash.
INSERT INTO dokumenty (nazwa, patch) VALUES ('Ewidencja świadectw kwalifikacyjnych.rtf', 'BHP\Bezpieczeństwo elektryczne\');
INSERT INTO dokumenty (nazwa, patch) VALUES ('Polecenie wykonania pracy przy urządzeniach energetycznych.rtf', 'BHP\Bezpieczeństwo elektryczne\');
INSERT INTO dokumenty (nazwa, patch) VALUES ('Protokół z pomiarów ochrony przeciwporażeniowej.rtf', 'BHP\Bezpieczeństwo elektryczne\');
INSERT INTO dokumenty (nazwa, patch) VALUES ('Rejestr przeglądów elektronarzędzi.rtf', 'BHP\Bezpieczeństwo elektryczne\');
INSERT INTO dokumenty (nazwa, patch) VALUES ('Karta oceny ryzyka zawodowego.rtf', 'BHP\Ocena ryzyka\');
INSERT INTO dokumenty (nazwa, patch) VALUES ('Protokół ustalenia okoliczności i przyczyn wypadku przy pracy.rtf', 'BHP\Wypadki przy pracy\');
