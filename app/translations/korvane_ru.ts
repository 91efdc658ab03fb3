<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>QFileDialog</name>
    <message>
        <source>%1
Directory not found.
Please verify the correct directory name was given.</source>
        <translation>%1
Каталог не найден.
Проверьте правильность указанного имени каталога.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 уже существует.
Заменить его?</translation>
    </message>
</context>
<context>
    <name>TMessages</name>
    <message>
        <source>There is no symbol to save: nothing has been encoded yet</source>
        <translation>Нечего сохранять: символ ещё не построен</translation>
    </message>
    <message>
        <source>The metafile is too large for an EMF file</source>
        <translation>Метафайл слишком велик для файла EMF</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Это не обычный файл</translation>
    </message>
    <message>
        <source>No free name for a temporary file in its folder</source>
        <translation>В папке нет свободного имени для временного файла</translation>
    </message>
    <message>
        <source>No program is reading from the pipe</source>
        <translation>Канал никто не читает</translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <translation>«%1»</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <comment>the last two items of a list</comment>
        <translation>%1 или %2</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>Нет такого файла или каталога</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Отказано в доступе</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Операция не позволена</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Файловая система доступна только для чтения</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>На устройстве не осталось свободного места</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Превышена дисковая квота</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Файл слишком велик</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>Это каталог</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>Это не каталог</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Слишком длинное имя файла</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Слишком много уровней символьных ссылок</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Ошибка ввода-вывода</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Слишком много открытых файлов</translation>
    </message>
    <message>
        <source>Too many open files in system</source>
        <translation>Слишком много открытых файлов в системе</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>Не удаётся выделить память</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <translation>Текстовый файл занят</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>Устройство или ресурс занято</translation>
    </message>
    <message>
        <source>Invalid cross-device link</source>
        <translation>Недопустимая ссылка между устройствами</translation>
    </message>
    <message>
        <source>Cannot save %1: the file name has no extension; use %2</source>
        <translation>Не удалось сохранить %1: у имени файла нет расширения; используйте %2</translation>
    </message>
    <message>
        <source>Cannot save %1: unsupported file extension %2; use %3</source>
        <translation>Не удалось сохранить %1: расширение %2 не поддерживается; используйте %3</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Не удалось записать %1: %2</translation>
    </message>
    <message>
        <source>There is not enough memory for this picture</source>
        <translation>Для этой картинки не хватает памяти</translation>
    </message>
    <message>
        <source>Cannot make the JPEG picture: %1</source>
        <translation>Не удалось построить картинку JPEG: %1</translation>
    </message>
    <message>
        <source>Cannot make the PNG picture: %1</source>
        <translation>Не удалось построить картинку PNG: %1</translation>
    </message>
</context>
<context>
    <name>TPictureReading</name>
    <message>
        <source>No QR Code was found in the picture.</source>
        <translation>В картинке не найден QR-код.</translation>
    </message>
    <message>
        <source>Pictures (*.png *.bmp *.jpg *.jpeg)</source>
        <translation>Картинки (*.png *.bmp *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: %2</source>
        <translation>Не удалось открыть «%1»: %2</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;: it is not a PNG, BMP or JPEG picture, or it is damaged or too large</source>
        <translation>Не удалось прочитать «%1»: это не картинка PNG, BMP или JPEG, либо она повреждена или слишком велика</translation>
    </message>
    <message>
        <source>The QR Code reader (libzbar0) is not installed</source>
        <translation>Считыватель QR-кодов (libzbar0) не установлен</translation>
    </message>
</context>
<context>
    <name>TSymbolStatus</name>
    <message>
        <source>digits</source>
        <translation>цифр</translation>
    </message>
    <message>
        <source>letters and digits</source>
        <translation>букв и цифр</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>байт</translation>
    </message>
    <message>
        <source>does not fit: %1 %2, version 40 holds %3</source>
        <translation>не помещается: %1 %2, версия 40 вмещает %3</translation>
    </message>
    <message>
        <source>version %1 · %2×%2 · mask %3 · %4 %5 of %6</source>
        <translation>версия %1 · %2×%2 · маска %3 · %4 %5 из %6</translation>
    </message>
    <message>
        <source>the symbol is light on a dark background</source>
        <translation>светлый символ на тёмном фоне</translation>
    </message>
    <message>
        <source>the contrast is low (%1:1)</source>
        <translation>мало контраста (%1:1)</translation>
    </message>
    <message>
        <source>%1: many readers cannot read such a symbol.</source>
        <translation>Внимание: %1 — многие сканеры не прочтут такой символ.</translation>
    </message>
    <message>
        <source>; </source>
        <translation>; </translation>
    </message>
    <message>
        <source>does not fit: %1 over %2, version 40 holds %3</source>
        <translation>не помещается: %1 больше %2, версия 40 вмещает %3</translation>
    </message>
</context>
<context>
    <name>korvane::TReadabilityMark</name>
    <message>
        <source>Whether a QR Code reader reads the symbol as it would be saved</source>
        <translation>Читает ли считыватель QR-кодов символ таким, каким он будет сохранён</translation>
    </message>
    <message>
        <source>Readability</source>
        <translation>Читаемость</translation>
    </message>
    <message>
        <source>not readable</source>
        <translation>не читается</translation>
    </message>
    <message>
        <source>readable</source>
        <translation>читается</translation>
    </message>
</context>
<context>
    <name>korvane::TfrmMain</name>
    <message>
        <source>Сохранить...</source>
        <translation>Сохранить...</translation>
    </message>
    <message>
        <source>Размер точки</source>
        <translation>Размер точки</translation>
    </message>
    <message>
        <source>Тихая зона</source>
        <translation>Тихая зона</translation>
    </message>
    <message>
        <source>Толщина линии</source>
        <translation>Толщина линии</translation>
    </message>
    <message>
        <source>QR Code preview</source>
        <translation>Изображение QR-кода</translation>
    </message>
    <message>
        <source>Ctrl+C copies the picture</source>
        <translation>Ctrl+C копирует картинку</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Saving &quot;%1&quot;…</source>
        <translation>Сохранение «%1»…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Error correction</source>
        <translation>Коррекция ошибок</translation>
    </message>
    <message>
        <source>L (7 %)</source>
        <translation>L (7 %)</translation>
    </message>
    <message>
        <source>M (15 %)</source>
        <translation>M (15 %)</translation>
    </message>
    <message>
        <source>Q (25 %)</source>
        <translation>Q (25 %)</translation>
    </message>
    <message>
        <source>H (30 %)</source>
        <translation>H (30 %)</translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation>Кодировка</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <source>Digits</source>
        <translation>Цифры</translation>
    </message>
    <message>
        <source>Letters and digits</source>
        <translation>Буквы и цифры</translation>
    </message>
    <message>
        <source>ISO-8859-1</source>
        <translation>ISO-8859-1</translation>
    </message>
    <message>
        <source>UTF-8 with byte-order mark</source>
        <translation>UTF-8 с меткой порядка байтов</translation>
    </message>
    <message>
        <source>UTF-8</source>
        <translation>UTF-8</translation>
    </message>
    <message>
        <source>URL form</source>
        <translation>URL-кодирование</translation>
    </message>
    <message>
        <source>Windows-1251</source>
        <translation>Windows-1251</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Сохранить...</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Печать...</translation>
    </message>
    <message>
        <source>Print Preview...</source>
        <translation>Предварительный просмотр...</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>Восстановить настройки по умолчанию</translation>
    </message>
    <message>
        <source>About Korvane</source>
        <translation>О программе Korvane</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>Символ</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> мм</translation>
    </message>
    <message>
        <source>Size with the quiet zone:</source>
        <translation>Размер с тихой зоной:</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Korvane %1&lt;/h3&gt;&lt;p&gt;A QR Code generator: type a text, see its symbol, save it as a picture, copy, drag or print it.&lt;/p&gt;&lt;p&gt;Released under the MIT licence.&lt;/p&gt;&lt;p&gt;Built with Qt %2 (running with Qt %3), libpng, libjpeg (interface 62) and zlib.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Korvane %1&lt;/h3&gt;&lt;p&gt;Генератор QR-кодов: введите текст, посмотрите его символ, сохраните его как картинку, скопируйте, перетащите или напечатайте.&lt;/p&gt;&lt;p&gt;Распространяется по лицензии MIT.&lt;/p&gt;&lt;p&gt;Собрано с Qt %2 (работает с Qt %3), libpng, libjpeg (интерфейс 62) и zlib.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Dots</source>
        <translation>Точки</translation>
    </message>
    <message>
        <source>Colour of the dark modules</source>
        <translation>Цвет тёмных модулей</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Фон</translation>
    </message>
    <message>
        <source>Colour of the background (PNG and SVG may be transparent)</source>
        <translation>Цвет фона (в PNG и SVG может быть прозрачным)</translation>
    </message>
    <message>
        <source>Colour of the background</source>
        <translation>Цвет фона</translation>
    </message>
    <message>
        <source>Open Picture...</source>
        <translation>Открыть картинку…</translation>
    </message>
    <message>
        <source>Open Picture</source>
        <translation>Открыть картинку</translation>
    </message>
</context>
</TS>
