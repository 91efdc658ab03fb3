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
        <source>Symbolic link of another user in a shared folder</source>
        <translation>Символическая ссылка другого пользователя в общей папке</translation>
    </message>
    <message>
        <source>File of another user in a shared folder</source>
        <translation>Файл другого пользователя в общей папке</translation>
    </message>
    <message>
        <source>Not open for writing</source>
        <translation>Не открыт для записи</translation>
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
    <name>TPictureOpener</name>
    <message>
        <source>Opening &quot;%1&quot;…</source>
        <translation>Открытие «%1»…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Reading the picture…</source>
        <translation>Чтение картинки…</translation>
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
        <source>The QR Code reader (libzbar0) is not installed</source>
        <translation>Считыватель QR-кодов (libzbar0) не установлен</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: it is not a regular file</source>
        <translation>Не удалось открыть «%1»: это не обычный файл</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: it is neither a PNG, BMP or JPEG picture nor a text file in UTF-8</source>
        <translation>Не удалось открыть «%1»: это не картинка PNG, BMP или JPEG и не текстовый файл в UTF-8</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is empty</source>
        <translation>Файл «%1» пуст</translation>
    </message>
    <message>
        <source>it has more than %1 pixels (%2 × %2) or a side of more than %3, the most read</source>
        <translation>в ней больше %1 точек (%2 × %2) или сторона длиннее %3 точек: столько не читается</translation>
    </message>
    <message>
        <source>it is not a PNG, BMP or JPEG picture</source>
        <translation>это не картинка PNG, BMP или JPEG</translation>
    </message>
    <message>
        <source>the picture has no pixels</source>
        <translation>в картинке нет ни одной точки</translation>
    </message>
    <message>
        <source>decoding the JPEG picture would take more than the %1 MiB of memory allowed</source>
        <translation>декодирование картинки JPEG заняло бы больше разрешённых %1 МиБ памяти</translation>
    </message>
    <message>
        <source>the JPEG picture has more than %1 scans, the most read</source>
        <translation>в картинке JPEG больше %1 сканов: столько не читается</translation>
    </message>
    <message>
        <source>it is damaged or of a kind that cannot be read (%1)</source>
        <translation>она повреждена или такого вида не читается (%1)</translation>
    </message>
    <message numerus="yes">
        <source>The picture holds %1 QR Code symbols: the first %2 were taken, %n left out.</source>
        <translation>
            <numerusform>QR-кодов в картинке: %1; взяты первые %2, %n пропущен.</numerusform>
            <numerusform>QR-кодов в картинке: %1; взяты первые %2, %n пропущены.</numerusform>
            <numerusform>QR-кодов в картинке: %1; взяты первые %2, %n пропущено.</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot read %1: reading took longer than %2 s, the most a picture may take</source>
        <translation>Не удалось прочитать %1: чтение заняло больше %2 с, больше, чем отводится на картинку</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Не удалось прочитать %1: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: it is larger than %2 MiB, the most read as a picture</source>
        <translation>Не удалось прочитать %1: файл больше %2 МиБ: такой как картинка не читается</translation>
    </message>
    <message>
        <source>Cannot read %1: there is not enough memory</source>
        <translation>Не удалось прочитать %1: не хватает памяти</translation>
    </message>
    <message>
        <source>the picture</source>
        <translation>картинку</translation>
    </message>
</context>
<context>
    <name>TPrintDialogs</name>
    <message>
        <source>A symbol of %1 mm with its quiet zone does not fit on the paper (%2 × %3 mm). The largest that fits is %4 mm.</source>
        <translation>Символ размером %1 мм с тихой зоной не помещается на бумаге (%2 × %3 мм). Наибольший размер, который помещается, — %4 мм.</translation>
    </message>
    <message>
        <source>Print at %1 mm</source>
        <translation>Напечатать размером %1 мм</translation>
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
        <source>Sheet of labels</source>
        <translation>Лист этикеток</translation>
    </message>
    <message>
        <source>Columns × rows:</source>
        <translation>Столбцы × строки:</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Столбцы</translation>
    </message>
    <message>
        <source>Rows</source>
        <translation>Строки</translation>
    </message>
</context>
<context>
    <name>TSaveRunner</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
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
        <source>bits</source>
        <translation>бит</translation>
    </message>
    <message>
        <source> · segments: %1</source>
        <translation> · сегменты: %1</translation>
    </message>
    <message>
        <source>ECI %1</source>
        <translation>ECI %1</translation>
    </message>
    <message>
        <source>digits %1</source>
        <translation>цифры %1</translation>
    </message>
    <message>
        <source>letters and digits %1</source>
        <translation>буквы и цифры %1</translation>
    </message>
    <message>
        <source>kanji %1</source>
        <translation>кандзи %1</translation>
    </message>
    <message>
        <source>bytes %1</source>
        <translation>байт %1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>%n character(s) left out or replaced</source>
        <translation>
            <numerusform>%n символ пропущен или заменён</numerusform>
            <numerusform>%n символа пропущены или заменены</numerusform>
            <numerusform>%n символов пропущены или заменены</numerusform>
        </translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>версия %1</translation>
    </message>
    <message>
        <source>does not fit: %1 %2, %3 holds %4</source>
        <translation>не помещается: %1 %2, %3 вмещает %4</translation>
    </message>
    <message>
        <source>M%1 has no level %2</source>
        <translation>у M%1 нет уровня %2</translation>
    </message>
    <message>
        <source>does not fit: %1 over %2, %3 holds %4</source>
        <translation>не помещается: %1 больше %2, %3 вмещает %4</translation>
    </message>
    <message>
        <source>there is no quiet zone</source>
        <translation>нет тихой зоны</translation>
    </message>
</context>
<context>
    <name>korvane::THistoryDialog</name>
    <message>
        <source>&amp;Keep the texts that are saved, copied or printed</source>
        <translation>&amp;Хранить тексты, которые сохранены, скопированы или напечатаны</translation>
    </message>
    <message>
        <source>&amp;Start with the last of them</source>
        <translation>&amp;Начинать с последнего из них</translation>
    </message>
    <message>
        <source>C&amp;lear History</source>
        <translation>О&amp;чистить историю</translation>
    </message>
    <message>
        <source>&amp;Use</source>
        <translation>&amp;Вставить</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>&amp;Find:</source>
        <translation>&amp;Поиск:</translation>
    </message>
    <message>
        <source>Words of the text</source>
        <translation>Слова из текста</translation>
    </message>
    <message>
        <source>Texts, newest first</source>
        <translation>Тексты, сначала новые</translation>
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
    <name>korvane::TScreenArea</name>
    <message>
        <source>Drag over the QR Code symbols to read them; Enter takes the whole screen, Esc gives up.</source>
        <translation>Выделите мышью QR-коды, которые нужно прочитать; Enter — весь экран, Esc — отмена.</translation>
    </message>
</context>
<context>
    <name>korvane::TScreenScan</name>
    <message>
        <source>The screen cannot be read here: scanning needs an X11 session, or a desktop with a screenshot portal (xdg-desktop-portal) under Wayland.</source>
        <translation>Здесь экран прочитать нельзя: для сканирования нужен сеанс X11 или, под Wayland, рабочий стол с порталом снимков экрана (xdg-desktop-portal).</translation>
    </message>
    <message>
        <source>The desktop&apos;s screenshot portal took no picture.</source>
        <translation>Портал снимков экрана не сделал снимок.</translation>
    </message>
</context>
<context>
    <name>korvane::TTemplateDialog</name>
    <message>
        <source>Wi-Fi Network...</source>
        <translation>Сеть Wi-Fi...</translation>
    </message>
    <message>
        <source>Contact (vCard)...</source>
        <translation>Контакт (vCard)...</translation>
    </message>
    <message>
        <source>Contact (MeCard)...</source>
        <translation>Контакт (MeCard)...</translation>
    </message>
    <message>
        <source>E-mail...</source>
        <translation>Электронное письмо...</translation>
    </message>
    <message>
        <source>Phone Call...</source>
        <translation>Звонок...</translation>
    </message>
    <message>
        <source>Text Message (SMS)...</source>
        <translation>SMS-сообщение...</translation>
    </message>
    <message>
        <source>Place on a Map...</source>
        <translation>Место на карте...</translation>
    </message>
    <message>
        <source>Calendar Event...</source>
        <translation>Событие календаря...</translation>
    </message>
    <message>
        <source>Network name (SSID):</source>
        <translation>Имя сети (SSID):</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>WPA/WPA2/WPA3</source>
        <translation>WPA/WPA2/WPA3</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Без пароля</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>Защита:</translation>
    </message>
    <message>
        <source>Hidden network</source>
        <translation>Скрытая сеть</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Phones (one a line):</source>
        <translation>Телефоны (по одному в строке):</translation>
    </message>
    <message>
        <source>E-mail addresses (one a line):</source>
        <translation>Адреса почты (по одному в строке):</translation>
    </message>
    <message>
        <source>Organisation:</source>
        <translation>Организация:</translation>
    </message>
    <message>
        <source>Job title:</source>
        <translation>Должность:</translation>
    </message>
    <message>
        <source>Web address:</source>
        <translation>Сайт:</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Адрес:</translation>
    </message>
    <message>
        <source>Note:</source>
        <translation>Заметка:</translation>
    </message>
    <message>
        <source>E-mail address:</source>
        <translation>Адрес почты:</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Тема:</translation>
    </message>
    <message>
        <source>Message:</source>
        <translation>Текст:</translation>
    </message>
    <message>
        <source>Phone number:</source>
        <translation>Номер телефона:</translation>
    </message>
    <message>
        <source>Latitude:</source>
        <translation>Широта:</translation>
    </message>
    <message>
        <source>Longitude:</source>
        <translation>Долгота:</translation>
    </message>
    <message>
        <source>Altitude, m (optional):</source>
        <translation>Высота, м (необязательно):</translation>
    </message>
    <message>
        <source>YYYY-MM-DD or YYYY-MM-DD HH:MM</source>
        <translation>ГГГГ-ММ-ДД или ГГГГ-ММ-ДД ЧЧ:ММ</translation>
    </message>
    <message>
        <source>Event:</source>
        <translation>Событие:</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Начало:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Конец:</translation>
    </message>
    <message>
        <source>Place:</source>
        <translation>Место:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Описание:</translation>
    </message>
    <message>
        <source>Check the field &quot;%1&quot;: this value cannot go into the template.</source>
        <translation>Проверьте поле «%1»: такое значение не подходит для шаблона.</translation>
    </message>
    <message>
        <source>These values cannot go into the template.</source>
        <translation>Эти значения не подходят для шаблона.</translation>
    </message>
    <message>
        <source>The text would be %1 characters long; the symbol takes at most %2.</source>
        <translation>Текст занял бы %1 знаков, а символ вмещает не больше %2.</translation>
    </message>
    <message>
        <source>Te&amp;mplate</source>
        <translation>&amp;Шаблон</translation>
    </message>
</context>
<context>
    <name>korvane::TfrmMain</name>
    <message>
        <source>QR Code preview</source>
        <translation>Изображение QR-кода</translation>
    </message>
    <message>
        <source>Ctrl+C copies the picture</source>
        <translation>Ctrl+C копирует картинку</translation>
    </message>
    <message>
        <source>Saving &quot;%1&quot;…</source>
        <translation>Сохранение «%1»…</translation>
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
        <source>Smallest symbol</source>
        <translation>Наименьший символ</translation>
    </message>
    <message>
        <source>UTF-8 (ECI)</source>
        <translation>UTF-8 (ECI)</translation>
    </message>
    <message>
        <source>Windows-1251 (ECI)</source>
        <translation>Windows-1251 (ECI)</translation>
    </message>
    <message>
        <source>About Korvane</source>
        <translation>О программе Korvane</translation>
    </message>
    <message>
        <source>The symbol does not fit into a cell of %1 × %2 mm even at one dot a module: choose fewer columns or rows.</source>
        <translation>Символ не помещается в ячейку %1 × %2 мм даже по одной точке на модуль: выберите меньше столбцов или строк.</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Korvane %1&lt;/h3&gt;&lt;p&gt;A QR Code generator: type a text, see its symbol, save it as a picture, copy, drag or print it.&lt;/p&gt;&lt;p&gt;Released under the MIT licence.&lt;/p&gt;&lt;p&gt;Built with Qt %2 (running with Qt %3), libpng, libjpeg (interface 62) and zlib.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Korvane %1&lt;/h3&gt;&lt;p&gt;Генератор QR-кодов: введите текст, посмотрите его символ, сохраните его как картинку, скопируйте, перетащите или напечатайте.&lt;/p&gt;&lt;p&gt;Распространяется по лицензии MIT.&lt;/p&gt;&lt;p&gt;Собрано с Qt %2 (работает с Qt %3), libpng, libjpeg (интерфейс 62) и zlib.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&amp;Dots</source>
        <translation>&amp;Точки</translation>
    </message>
    <message>
        <source>Colour of the dark modules</source>
        <translation>Цвет тёмных модулей</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>Ф&amp;он</translation>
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
        <source>Text of the symbol</source>
        <translation>Текст символа</translation>
    </message>
    <message>
        <source>Out of date: the text does not fit</source>
        <translation>Устарело: текст не помещается</translation>
    </message>
    <message>
        <source>The settings cannot be kept: &quot;%1&quot; cannot be written. The window goes on with them, but the next start will not have them.</source>
        <translation>Настройки не сохраняются: не удаётся записать «%1». Окно работает с ними, но при следующем запуске их не будет.</translation>
    </message>
    <message>
        <source>Restore every setting to its default? The text stays as it is.</source>
        <translation>Вернуть все настройки к значениям по умолчанию? Текст останется как есть.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>%1 cannot keep a transparent background: the file gets the background over white. %2 keep it.</source>
        <translation>%1 не сохраняет прозрачный фон: в файле фон будет наложен на белый. Прозрачность сохраняют %2.</translation>
    </message>
    <message>
        <source>Save over White</source>
        <translation>Сохранить поверх белого</translation>
    </message>
    <message>
        <source>Open Picture</source>
        <translation>Открыть картинку</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>&amp;Версия:</translation>
    </message>
    <message>
        <source>&amp;Mask:</source>
        <translation>М&amp;аска:</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>авто</translation>
    </message>
    <message>
        <source>&amp;Save...</source>
        <translation>Со&amp;хранить...</translation>
    </message>
    <message>
        <source>Dot si&amp;ze</source>
        <translation>&amp;Размер точки</translation>
    </message>
    <message>
        <source>&amp;Quiet zone</source>
        <translation>Тихая &amp;зона</translation>
    </message>
    <message>
        <source>Corner &amp;line</source>
        <translation>Толщина &amp;линии</translation>
    </message>
    <message>
        <source>Error &amp;correction</source>
        <translation>&amp;Коррекция ошибок</translation>
    </message>
    <message>
        <source>E&amp;ncoding</source>
        <translation>Ко&amp;дировка</translation>
    </message>
    <message>
        <source>M&amp;icro QR</source>
        <translation>&amp;Микро QR</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>&amp;Open Picture...</source>
        <translation>&amp;Открыть картинку…</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Печать...</translation>
    </message>
    <message>
        <source>Print P&amp;review...</source>
        <translation>Предварительный п&amp;росмотр...</translation>
    </message>
    <message>
        <source>&amp;Restore Defaults</source>
        <translation>Восстановить &amp;настройки по умолчанию</translation>
    </message>
    <message>
        <source>&amp;About Korvane</source>
        <translation>&amp;О программе Korvane</translation>
    </message>
    <message>
        <source>Paste P&amp;icture</source>
        <translation>&amp;Вставить картинку</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Выход</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>the text was cut to %1 characters: the text box holds no more</source>
        <translation>текст обрезан до %1 символов: больше поле не вмещает</translation>
    </message>
    <message>
        <source>At %1 mm the symbol does not fit into a cell of %2 × %3 mm: it is printed at %4 mm.</source>
        <translation>При %1 мм символ не помещается в ячейку %2 × %3 мм: он будет напечатан размером %4 мм.</translation>
    </message>
    <message>
        <source>Print Smaller</source>
        <translation>Напечатать меньше</translation>
    </message>
    <message>
        <source>The clipboard holds no picture.</source>
        <translation>В буфере обмена нет картинки.</translation>
    </message>
    <message>
        <source>Sca&amp;n Screen</source>
        <translation>&amp;Сканировать экран</translation>
    </message>
    <message>
        <source>Copy &amp;as Command</source>
        <translation>Копировать как ко&amp;манду</translation>
    </message>
    <message>
        <source>&amp;History...</source>
        <translation>&amp;История…</translation>
    </message>
    <message>
        <source>Reading the screen…</source>
        <translation>Чтение экрана…</translation>
    </message>
</context>
</TS>
