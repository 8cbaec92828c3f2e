<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>SystemMessage</name>
    <message>
        <source>Выполнение действия &quot;%1&quot;</source>
        <translation>Action &apos;%1&apos; executed</translation>
    </message>
    <message>
        <source>Выполнение действия &quot;%1&quot; с зонами [%2]</source>
        <translation>Action &apos;%1&apos; with zones [%2] executed</translation>
    </message>
    <message>
        <source>Добавлено действие &apos;%1&apos;</source>
        <translation>Action added &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Добавлены зависимости для действия &apos;%1&apos;, [%2]</source>
        <translation>Action %1 dependencies added [%2]</translation>
    </message>
    <message>
        <source>Изменено действие &apos;%1&apos;</source>
        <translation>Action changed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменено действие &apos;%1&apos; -&gt; &apos;%2&apos;</source>
        <translation>Action changed &apos;%1&apos; -&gt; &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Удалено действие &apos;%1&apos;</source>
        <translation>Action removed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Действие &apos;%1&apos; вложено само в себя, вложенное действие не выполняется</source>
        <translation>Action &apos;%1&apos; contains itself, the nested action is not run</translation>
    </message>
</context>
<context>
    <name>ActionNode</name>
    <message>
        <source>Взаимодействие с пользователем</source>
        <translation>User interaction</translation>
    </message>
    <message>
        <source>Управление числом</source>
        <translation>Number control</translation>
    </message>
    <message>
        <source>Управление перечислением</source>
        <translation>Enumeration control</translation>
    </message>
    <message>
        <source>Ввод значений для активного действия. Позволяет менять параметры выполняемого действия в пределах его активности без редактирования конфигурации</source>
        <translation>Input of values for active action. Allows changing the parameters of the executing action within its activity without editing the configuration</translation>
    </message>
    <message>
        <source>Описание</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Описание для этого значения, отображается для пользователя. Если пусто, то отображается внешнее название для свойства &apos;Значение&apos;. Если внешнее название для свойства тоже пусто, то название не отображается</source>
        <translation>Description for this value, visible to the user. If empty, then the external name for the &apos;Value&apos; property is shown. If the external name for the property is also empty, then the name is not displayed</translation>
    </message>
    <message>
        <source>Имя переменной</source>
        <translation>Variable name</translation>
    </message>
    <message>
        <source>Опциональное имя переменной, если указано, то значение свойства записывается и считывается из этой переменной</source>
        <translation>Optional variable name. If specified, then the value is written and read from this variable</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Кнопки</source>
        <translation>Buttons</translation>
    </message>
    <message>
        <source>Переключатель</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>Ползунок</source>
        <translation>Slider</translation>
    </message>
    <message>
        <source>Меню</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Вид элемента управления, отображаемый для пользователя</source>
        <translation>Control type displayed for the user</translation>
    </message>
    <message>
        <source>От</source>
        <translation>From</translation>
    </message>
    <message>
        <source>До</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Шаг</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Минимальное возможное значение</source>
        <translation>Minimum possible value</translation>
    </message>
    <message>
        <source>Максимальное возможное значение</source>
        <translation>Maximum possible value</translation>
    </message>
    <message>
        <source>Шаг между промежуточными значениями</source>
        <translation>Step between neighboring values</translation>
    </message>
    <message>
        <source>Текущее значение</source>
        <translation>Current value</translation>
    </message>
    <message>
        <source>Пункты</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>Активация действия</source>
        <translation>Action activation</translation>
    </message>
    <message>
        <source>Истинное значение, если действие было запущено из-за изменения этого свойства</source>
        <translation>Outputs True if the action was executed due to the value change</translation>
    </message>
    <message>
        <source>Кнопка</source>
        <translation>Button</translation>
    </message>
    <message>
        <source>Обрабатывает пользовательские взаимодействий с программными кнопками</source>
        <translation>Handles user interaction with user defined buttons</translation>
    </message>
    <message>
        <source>Отслеживаемая кнопка</source>
        <translation>The observed button</translation>
    </message>
    <message>
        <source>Сигнализировать об изменении</source>
        <translation>Signal on change</translation>
    </message>
    <message>
        <source>Если истина, то действие выполняется при каждом нажатии (и отпускании) кнопки</source>
        <translation>If True, the action would be executed on each press (and release) of the button</translation>
    </message>
    <message>
        <source>Видимая кнопка</source>
        <translation>Visible button</translation>
    </message>
    <message>
        <source>Видимость кнопки, если значение ложное, то кнопка скрывается</source>
        <translation>Button visibility. If the value is False, the button would be hidden</translation>
    </message>
    <message>
        <source>Истинное значение, если действие было запущенно из-за кнопки</source>
        <translation>Outputs True if the action was executed due to this button</translation>
    </message>
    <message>
        <source>Нажата</source>
        <translation>Pressed</translation>
    </message>
    <message>
        <source>Истинное значение, если кнопка в данный момент нажата</source>
        <translation>Outputs True if the button is pressed</translation>
    </message>
    <message>
        <source>Залипающая</source>
        <translation>Sticky</translation>
    </message>
    <message>
        <source>Истина, если кнопка настроена как залипающая (не отпускается после одного нажатия)</source>
        <translation>Outputs True if the button is sticky (does not release after a single press)</translation>
    </message>
    <message>
        <source>Индикатор</source>
        <translation>Indicator</translation>
    </message>
    <message>
        <source>Изменяет отображаемую информацию на выбранном индикаторе. Если на каком-то входе нет сигнала, то отображается последнее установленное значение</source>
        <translation>Changes the displayed information on the given indicator. If an input doesn&apos;t have a signal, the last set value is displayed</translation>
    </message>
    <message>
        <source>Управляемый индикатор</source>
        <translation>The controlled indicator</translation>
    </message>
    <message>
        <source>Видимость</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>Видимость индикатора, где 0 - полностью невидимый, 1 - полностью видимый. Промежуточные значения задают прозрачность</source>
        <translation>Indicator opacity, where 0 is totally invisible and 1 is totally visible</translation>
    </message>
    <message>
        <source>Текст</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Текст, отображаемый на индикаторе</source>
        <translation>Indicator&apos;s text</translation>
    </message>
    <message>
        <source>Цвет текста</source>
        <translation>Text color</translation>
    </message>
    <message>
        <source>Цвет текста индикатора. Задается в виде строки #RRGGBB или #AARRGGBB</source>
        <translation>Indicator&apos;s text color. Interpreted as a color string in #RRGGBB or #AARRGGBB hex format</translation>
    </message>
    <message>
        <source>Иконка</source>
        <translation>Icon</translation>
    </message>
    <message>
        <source>Название иконки в виде строки. Для списка иконок смотрите редактор индикатора</source>
        <translation>Icon name as a string. For a list of available icon names see indicator settings</translation>
    </message>
    <message>
        <source>Цвет иконки</source>
        <translation>Icon color</translation>
    </message>
    <message>
        <source>Цвет иконки индикатора. Задается в виде строки #RRGGBB или #AARRGGBB</source>
        <translation>Indicator&apos;s icon color. Interpreted as a color string in #RRGGBB or #AARRGGBB hex format</translation>
    </message>
    <message>
        <source>Зона</source>
        <translation>Zone</translation>
    </message>
    <message>
        <source>Изменяет отображаемую информацию зон - цвет и текст в правом верхнем углу. Если на каком-то входе нет сигнала, то отображается последнее установленное значение</source>
        <translation>Changes the displayed zone information - the color and the status text in top right corner. If an input doesn&apos;t have a signal, the last set value is displayed</translation>
    </message>
    <message>
        <source>Цвет</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>Цвет зоны, заменяет стандартное отображение мощности. Задается в виде строки #RRGGBB или #AARRGGBB</source>
        <translation>Zone color, replaces the standard color derived from power. Interpreted as a color string in #RRGGBB or #AARRGGBB hex format</translation>
    </message>
    <message>
        <source>Текст, отображаемый в правом верхнем углу, по умолчанию отображает проценты мощности</source>
        <translation>Status text displayed in top right corner of the zone. Displays power percents by default</translation>
    </message>
    <message>
        <source>Аккумулятор</source>
        <translation>Accumulator</translation>
    </message>
    <message>
        <source>Математические операции</source>
        <translation>Mathematical operations</translation>
    </message>
    <message>
        <source>Накапливает значение при каждом выполнении узла и отдает его на выход</source>
        <translation>Accumulates the internal value on each node execution and outputs result</translation>
    </message>
    <message>
        <source>Начальное значение</source>
        <translation>Initial value</translation>
    </message>
    <message>
        <source>Начальное значение аккумулятора</source>
        <translation>The value, initially stored in the accumulator</translation>
    </message>
    <message>
        <source>Слагаемое</source>
        <translation>Addend</translation>
    </message>
    <message>
        <source>Число, прибавляемое к значению аккумулятора</source>
        <translation>The value added on each execution</translation>
    </message>
    <message>
        <source>Сброс</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Сброс аккумулятора на начальное значение</source>
        <translation>Resets the accumulator to the initial value</translation>
    </message>
    <message>
        <source>Накопленное значение</source>
        <translation>Accumulated value</translation>
    </message>
    <message>
        <source>Значение, хранимое в аккумуляторе</source>
        <translation>The value stored in the accumulator</translation>
    </message>
    <message>
        <source>Целое число</source>
        <translation>Integer</translation>
    </message>
    <message>
        <source>Задает целое число или приводит другой тип данных к целому числу</source>
        <translation>Defines an integer value or converts another type to an integer value</translation>
    </message>
    <message>
        <source>Дробное число</source>
        <translation>Real</translation>
    </message>
    <message>
        <source>Задает дробное число или приводит другой тип данных к дробному числу</source>
        <translation>Defines a real value or converts another type to a real value</translation>
    </message>
    <message>
        <source>Логическое значение</source>
        <translation>Boolean value</translation>
    </message>
    <message>
        <source>Истина</source>
        <translation>True</translation>
    </message>
    <message>
        <source>Задает логическое значение - Истина или Ложь - или приводит другие типы к логическому значению. Числа ложны, если они равны 0; строки и списки ложны, если они пусты.</source>
        <translation>Defines a boolean value - True or False - or converts another type to a boolean value. Numbers are False if they are equal to 0; strings and lists are False if they are empty.</translation>
    </message>
    <message>
        <source>Строка</source>
        <translation>String</translation>
    </message>
    <message>
        <source>Содержимое</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>Задает текстовую строку или приводит другие типы к строке</source>
        <translation>Defines a string value or converts another type to string</translation>
    </message>
    <message>
        <source>Список</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Задает список из значений выбранного типа</source>
        <translation>Defines a list of chosen type</translation>
    </message>
    <message>
        <source>Перечисление</source>
        <translation>Enumeration</translation>
    </message>
    <message>
        <source>Задает перечисление. Перечисление это список строк и индекс текущей выбранной строки. В большинстве случаев может выступать как целое число, но позволяет пользователю выбрать читаемое текстовое обозначение вместо числа</source>
        <translation>Defines an enumeration. Enumeration is a list of strings with an index of the current chosen string. In most cases it&apos;s interpreted as an integer, but it allows for a user to choose a readable text label instead of inputting an integer</translation>
    </message>
    <message>
        <source>Типы данных</source>
        <translation>Data types</translation>
    </message>
    <message>
        <source>Целое число или тип данных, приводимый к числу. У дробного числа будет отброшена дробная часть</source>
        <translation>Integer value or another type that could be converted to integer. For a real value the decimal part would be dropped</translation>
    </message>
    <message>
        <source>AND (И)</source>
        <translation>AND</translation>
    </message>
    <message>
        <source>OR (Или)</source>
        <translation>OR</translation>
    </message>
    <message>
        <source>NOT (Не)</source>
        <translation>NOT</translation>
    </message>
    <message>
        <source>XOR (Исключающее или)</source>
        <translation>XOR (exclusive OR)</translation>
    </message>
    <message>
        <source>Логические операции</source>
        <translation>Boolean operations</translation>
    </message>
    <message>
        <source>Логическая операция. Может оперировать как с полными значениями, так и с отдельными битами числа</source>
        <translation>Boolean operation. Can operate on full values or on individual bits of a number</translation>
    </message>
    <message>
        <source>Битовые операции</source>
        <translation>Bitwise operations</translation>
    </message>
    <message>
        <source>Включает режим битовых операций. Операции проводятся над каждым битом входящих значений. В этом режиме входящие значение преобразуются к целому числу</source>
        <translation>Enables the bitwise mode. The operation works for each bit of the input values. In this mode all input values are converted to integers</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>&lt; Меньше</source>
        <translation>&lt; Less</translation>
    </message>
    <message>
        <source>&gt; Больше</source>
        <translation>&gt; Greater</translation>
    </message>
    <message>
        <source>= Равно</source>
        <translation>= Equal</translation>
    </message>
    <message>
        <source>&lt;= Меньше или равно</source>
        <translation>&lt;= Less or equal</translation>
    </message>
    <message>
        <source>&gt;= Больше или равно</source>
        <translation>&gt;= Greater or equal</translation>
    </message>
    <message>
        <source>!= Не равно</source>
        <translation>!= Not equal</translation>
    </message>
    <message>
        <source>Сравнения</source>
        <translation>Comparison</translation>
    </message>
    <message>
        <source>Сравнивает первый вход со вторым и выдает результат в виде логического значения.</source>
        <translation>Compares first input with the second and outputs the result as a boolean value.</translation>
    </message>
    <message>
        <source>Значение 1</source>
        <translation>Value 1</translation>
    </message>
    <message>
        <source>Значение 2</source>
        <translation>Value 2</translation>
    </message>
    <message>
        <source>Счетчик</source>
        <translation>Counter</translation>
    </message>
    <message>
        <source>Увеличивает свое значение на Шаг при каждом выполнении узла, начиная с Минимального значения и заканчивая Максимальным значением включительно. Если свойство Циклический счетчик истинно, то после достижения максимального значения, счетчик снова возвращается к минимальному значению</source>
        <translation>Increments the counter value by Step on each execution starting from Minimum value and ending with Maximum value inclusive. If Cyclic counter is true, then the counter resets to the minimum value after reaching the maximum</translation>
    </message>
    <message>
        <source>Размер шага счетчика - на какое число он увеличивает свое значение при каждом исполнении</source>
        <translation>The counter step size - the amount by which the counter is incremented on each execution</translation>
    </message>
    <message>
        <source>Минимальное значение</source>
        <translation>Minimum value</translation>
    </message>
    <message>
        <source>Нижняя граница значения счетчика</source>
        <translation>The lower boundary of the counter</translation>
    </message>
    <message>
        <source>Максимальное значение</source>
        <translation>Maximum value</translation>
    </message>
    <message>
        <source>Верхняя граница значения счетчика</source>
        <translation>The upper boundary of the counter</translation>
    </message>
    <message>
        <source>Циклический счетчик</source>
        <translation>Cyclic counter</translation>
    </message>
    <message>
        <source>Если истина, сбрасывает счетчик на минимальное значение при достижении максимального</source>
        <translation>If True, resets the counter to the minimum value after reaching the maximum</translation>
    </message>
    <message>
        <source>Текущее значение счетчика</source>
        <translation>The current counter value</translation>
    </message>
    <message>
        <source>Значения</source>
        <translation>Values</translation>
    </message>
    <message>
        <source>Индекс</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Если</source>
        <translation>If, else</translation>
    </message>
    <message>
        <source>Объединение</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>Выдает на выход &apos;Данные&apos; содержимое того входа, где есть сигнал. Если сигнал есть на всех входах, то выбирается первый.</source>
        <translation>Outputs to the output &apos;Data&apos; the value of an input with a signal. If both inputs have a signal, then the first is chosen.</translation>
    </message>
    <message>
        <source>Ветвь</source>
        <translation>Branch</translation>
    </message>
    <message>
        <source>Выдает содержимое входа &apos;Вход&apos; на один из выходов в зависимости от входа &apos;Условие&apos;. На другом выходе сигнал будет отсутствовать</source>
        <translation>Outputs the value of the Input to one of the outputs depending on the Condition. The other output would have no signal</translation>
    </message>
    <message>
        <source>Однажды</source>
        <translation>Once</translation>
    </message>
    <message>
        <source>Выдает содержимое Входа на Выход только один раз, далее выдает отсутствие сигнала</source>
        <translation>Outputs the value of Input to Output once. After one execution outputs no signal</translation>
    </message>
    <message>
        <source>Триггер</source>
        <translation>FlipFlop</translation>
    </message>
    <message>
        <source>Выдает содержимое Входа на один из Выходов, чередуя их при каждом исполнении</source>
        <translation>Outputs the value of Input to one of the Outputs, changing the output each execution</translation>
    </message>
    <message>
        <source>При изменении</source>
        <translation>On change</translation>
    </message>
    <message>
        <source>Выдает содержимое Входа на Выход только при изменении значения Входа. Иначе на Выходе отсутствует сигнал</source>
        <translation>Output the value of Input to Output only when the value changes. Otherwise there&apos;s no signal on output</translation>
    </message>
    <message>
        <source>При отсутствии сигнала</source>
        <translation>On no signal</translation>
    </message>
    <message>
        <source>Выдает содержимое Входа на Выход только если на входе &apos;Сигнал&apos; отсутствует сигнал</source>
        <translation>Outputs the value of Input to Output only if the input &apos;Signal&apos; has no signal</translation>
    </message>
    <message>
        <source>Наличие сигнала</source>
        <translation>Has signal</translation>
    </message>
    <message>
        <source>Выдает истину на выход &apos;Есть сигнал&apos;, если на входе &apos;Сигнал&apos; присутствует любой сигнал</source>
        <translation>Outputs True to the output &apos;Has signal&apos; if the input &apos;Signal&apos; has any signal</translation>
    </message>
    <message>
        <source>Контроль исполнения</source>
        <translation>Flow control</translation>
    </message>
    <message>
        <source>Условие</source>
        <translation>Condition</translation>
    </message>
    <message>
        <source>Если истина</source>
        <translation>If true</translation>
    </message>
    <message>
        <source>Иначе</source>
        <translation>Else</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Первичная ветвь</source>
        <translation>Primary branch</translation>
    </message>
    <message>
        <source>Вторичная ветвь</source>
        <translation>Secondary branch</translation>
    </message>
    <message>
        <source>Данные</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Вход</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Если ложь</source>
        <translation>If false</translation>
    </message>
    <message>
        <source>Если истина, выдает Вход на Выход повторно</source>
        <translation>If True, outputs Input to Output again</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Текущее состояние, если ложно, то активен первый выход, иначе - второй</source>
        <translation>Current state, if False, then the first output is active, otherwise the second</translation>
    </message>
    <message>
        <source>Сигнал</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>Есть сигнал</source>
        <translation>Has signal</translation>
    </message>
    <message>
        <source>Сложение</source>
        <translation>Concatenation</translation>
    </message>
    <message>
        <source>Объединяет два списка, добавляя второй в конец первого</source>
        <translation>Concatenates two lists, adding the second one to the end of the first</translation>
    </message>
    <message>
        <source>Элемент</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>Получает элемент списка по индексу. Если индекс указывает за пределы списка, выдает отсутствие сигнала</source>
        <translation>Outputs the list&apos;s element by index. If the index is out of bounds, outputs no signal</translation>
    </message>
    <message>
        <source>Отрезок</source>
        <translation>Sublist</translation>
    </message>
    <message>
        <source>Разбивает список на два. Первый список состоит из элементов исходного, начиная с Индекса начала, и содержит Длину элементов. Второй - содержит все оставшиеся элементы исходного списка</source>
        <translation>Splits the list into two. The first list contains the elements of the original starting from Start index and has Length elements. The second list contains all the remaining elements of the original list</translation>
    </message>
    <message>
        <source>Среднее арифметическое</source>
        <translation>Arithmetic mean</translation>
    </message>
    <message>
        <source>Находит среднее арифметическое значение дле всех элементов списка. Перед расчетом элементы преобразуются к дробному числу</source>
        <translation>Calculates the arithmetic average of the list&apos;s contents. All elements are treated as real numbers</translation>
    </message>
    <message>
        <source>Сумма значений списка</source>
        <translation>Sum of list elements</translation>
    </message>
    <message>
        <source>Суммирует все значения списка и выдает результат. Поддерживает целые, дробные числа и строки</source>
        <translation>Sums list&apos;s contents and outputs the result. Supports integers, real numbers and strings</translation>
    </message>
    <message>
        <source>Максимум списка</source>
        <translation>Maximum item</translation>
    </message>
    <message>
        <source>Находит максимальный элемент списка и выдает результат. Поддерживает целые, дробные числа и строки</source>
        <translation>Finds the maximum element in the list and outputs it. Supports integers, real numbers and strings</translation>
    </message>
    <message>
        <source>Минимум списка</source>
        <translation>List minimum</translation>
    </message>
    <message>
        <source>Находит минимальный элемент списка и выдает результат. Поддерживает целые, дробные числа и строки</source>
        <translation>Finds the minimum element in the list and outputs it. Supports integers, real numbers and strings</translation>
    </message>
    <message>
        <source>Длина списка</source>
        <translation>List length</translation>
    </message>
    <message>
        <source>Выдает длину списка</source>
        <translation>Outputs the list&apos;s length</translation>
    </message>
    <message>
        <source>Индекс элемента</source>
        <translation>Index of</translation>
    </message>
    <message>
        <source>Выдает индекс элемента списка по значению, если он есть. Если элемента в списке нет, выдает отсутствие сигнала</source>
        <translation>Outputs the first index of the given value if it exists in the list. If such value is not in the list, outputs no signal</translation>
    </message>
    <message>
        <source>Для каждого элемента</source>
        <translation>For each element</translation>
    </message>
    <message>
        <source>Выполняет действие для каждого элемента списка и останавливается. Выполняются все узлы действия, а не только те, которые подключены к этому узлу. Поэтому используйте узлы Контроля исполнения для ограничения выполняемых узлов</source>
        <translation>Executes the action for each element of the list and then stops. Be aware, that each node of the action is executed when the list is traversed. Use the Flow control nodes to limit the executed nodes</translation>
    </message>
    <message>
        <source>Сортировка</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Сортирует список и выдает результат. Поддерживаются численные, логические и строковые элементы</source>
        <translation>Sorts the list and outputs the result. Supports numbers, booleans and strings</translation>
    </message>
    <message>
        <source>Байты из HEX</source>
        <translation>Bytes from HEX</translation>
    </message>
    <message>
        <source>Преобразует hex-кодированную строку в список байт. Байты на выходе имеют значения от 0 до 255. Если какие-то значения строки не могут быть конвертированы в байт, они игнорируются</source>
        <translation>Converts an hex-encoded string to a byte list. Bytes in the list have values between 0 and 255. If some values of the string could not be converted they are ignored</translation>
    </message>
    <message>
        <source>HEX из байтов</source>
        <translation>HEX from bytes</translation>
    </message>
    <message>
        <source>Преобразует список байт в hex-кодированную строку. Если какие-то значения списка не могут быть конвертированы в байт, они игнорируются. Значения байт на входе могут быть от -128 до 127 или от 0 до 255</source>
        <translation>Converts a byte list to a hex-encoded string. If some values in the list could not be converted they are ignored. Input byte values could be between -128 and 127 or between 0 and 255</translation>
    </message>
    <message>
        <source>Операции со списками</source>
        <translation>List operations</translation>
    </message>
    <message>
        <source>Результат, содержащий все элементы входных списков</source>
        <translation>Result, containing all the elements of the input lists</translation>
    </message>
    <message>
        <source>Индекс начала</source>
        <translation>Start index</translation>
    </message>
    <message>
        <source>Длина</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>Остаток</source>
        <translation>Remainder</translation>
    </message>
    <message>
        <source>Максимум</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Минимум</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Сброс индекса</source>
        <translation>Reset index</translation>
    </message>
    <message>
        <source>Сбрасывает индекс на 0, начиная выполнение заново</source>
        <translation>Resets current index to 0, restarts the traversal</translation>
    </message>
    <message>
        <source>Истинное значение, если действие было запущенно из-за итерации по списку</source>
        <translation>Outputs True if the action was executed because of the list traversal iteration</translation>
    </message>
    <message>
        <source>Индекс текущего элемента. Выдает отсутствие сигнала, если список пройден полностью</source>
        <translation>Current element index. Outputs no signal if the list have been traversed fully</translation>
    </message>
    <message>
        <source>Значение текущего элемента. Выдает отсутствие сигнала, если список пройден полностью</source>
        <translation>Current element value. Outputs no signal if the list have been traversed fully</translation>
    </message>
    <message>
        <source>Сортированный список</source>
        <translation>Sorted list</translation>
    </message>
    <message>
        <source>HEX-строка</source>
        <translation>HEX-string</translation>
    </message>
    <message>
        <source>Список байт</source>
        <translation>Byte list</translation>
    </message>
    <message>
        <source>+ Сложение</source>
        <translation>+ Addition</translation>
    </message>
    <message>
        <source>Складывает два числа и выдает результат. Если на входе строки - объединяет их в одну строку</source>
        <translation>Adds two numbers and outputs the result. If the inputs are strings - concatenates them instead</translation>
    </message>
    <message>
        <source>Сумма</source>
        <translation>Sum</translation>
    </message>
    <message>
        <source>- Вычитание</source>
        <translation>- Subtraction</translation>
    </message>
    <message>
        <source>Вычитает из первого числа второе и выдает результат. Если на входе строки, то убирает все совпадения со второй строкой из первой и выдает результат</source>
        <translation>Subtracts the second number from the first and outputs the result. If the inputs are strings, then removes all instances of the second string from the first</translation>
    </message>
    <message>
        <source>Уменьшаемое</source>
        <translation>Minuend</translation>
    </message>
    <message>
        <source>Вычитаемое</source>
        <translation>Subtrahend</translation>
    </message>
    <message>
        <source>Разность</source>
        <translation>Difference</translation>
    </message>
    <message>
        <source>* Умножение</source>
        <translation>* Multiplication</translation>
    </message>
    <message>
        <source>Перемножает множители и выдает результат</source>
        <translation>Multiplies the factors and outputs the result</translation>
    </message>
    <message>
        <source>Множитель</source>
        <translation>Factor</translation>
    </message>
    <message>
        <source>Произведение</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>/ Деление</source>
        <translation>/ Division</translation>
    </message>
    <message>
        <source>Делит Делимое на Делитель и выдает результат деления и остаток. Если все входные числа целые, то результат и остаток тоже целые, иначе дробные</source>
        <translation>Divides the Dividend by the Divisor and outputs the result and the remainder. If all inputs are integers then the result and remainder are also integers, otherwise the result and remainder are real numbers</translation>
    </message>
    <message>
        <source>Делимое</source>
        <translation>Dividend</translation>
    </message>
    <message>
        <source>Делитель</source>
        <translation>Divisor</translation>
    </message>
    <message>
        <source>Частное</source>
        <translation>Quotient</translation>
    </message>
    <message>
        <source>^ Возведение в степень</source>
        <translation>^ Power</translation>
    </message>
    <message>
        <source>Возводит Основание в степень Показатель и выдает результат</source>
        <translation>Exponentiates Base to the power of Exponent and outputs the result</translation>
    </message>
    <message>
        <source>Основание</source>
        <translation>Base</translation>
    </message>
    <message>
        <source>Показатель</source>
        <translation>Exponent</translation>
    </message>
    <message>
        <source>Выдает максимальное из двух входящих чисел</source>
        <translation>Outputs the biggest of the two input numbers</translation>
    </message>
    <message>
        <source>Число</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Выдает минимальное из двух входящих чисел</source>
        <translation>Outputs the lowest of the two input numbers</translation>
    </message>
    <message>
        <source>Модуль</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Выдает модуль (абсолютное значение) входящего числа</source>
        <translation>Outputs the absolute value of the input number</translation>
    </message>
    <message>
        <source>Тригонометрия</source>
        <translation>Trigonometry</translation>
    </message>
    <message>
        <source>Рассчитывает различные тригонометрические функции от угла в радианах</source>
        <translation>Calculates several trigonometric functions from an angle given in radians</translation>
    </message>
    <message>
        <source>Радианы</source>
        <translation>Radians</translation>
    </message>
    <message>
        <source>Синус</source>
        <translation>Sin</translation>
    </message>
    <message>
        <source>Косинус</source>
        <translation>Cos</translation>
    </message>
    <message>
        <source>Тангенс</source>
        <translation>Tan</translation>
    </message>
    <message>
        <source>Котангенс</source>
        <translation>Cotan</translation>
    </message>
    <message>
        <source>Обратная тригонометрия</source>
        <translation>Reverse trigonometry</translation>
    </message>
    <message>
        <source>Рассчитывает различные обратные тригонометрические функции от входящего значения. Результат выдается в радианах</source>
        <translation>Calculates several reverse trigonometric functions from the input value. The results are given in radians</translation>
    </message>
    <message>
        <source>Арксинус</source>
        <translation>Arcsin</translation>
    </message>
    <message>
        <source>Арккосинус</source>
        <translation>Arccos</translation>
    </message>
    <message>
        <source>Арктангенс</source>
        <translation>Arctan</translation>
    </message>
    <message>
        <source>Арккотангенс</source>
        <translation>Arccotan</translation>
    </message>
    <message>
        <source>Ограничение</source>
        <translation>Clamp</translation>
    </message>
    <message>
        <source>Ограничивает входящее Число между Минимальным и Максимальным значениями. То есть, если число меньше минимума, то выдается минимальное значение, если больше максимума - максимальное, иначе выдается оригинальное значения Числа.</source>
        <translation>Clamps input Number between Minimum and Maximum values. If the input is less than minimum, outputs the minimum; if the input is greater than maximum, outputs the maximum; otherwise output the value of Number.</translation>
    </message>
    <message>
        <source>Округление</source>
        <translation>Round</translation>
    </message>
    <message>
        <source>Округляет входящее Число до заданного знака после запятой</source>
        <translation>Rounds the input Number to the given precision</translation>
    </message>
    <message>
        <source>Знаки после запятой</source>
        <translation>Decimals</translation>
    </message>
    <message>
        <source>Тип</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>К ближайшему</source>
        <translation>Nearest</translation>
    </message>
    <message>
        <source>Вверх</source>
        <translation>Ceil</translation>
    </message>
    <message>
        <source>Вниз</source>
        <translation>Floor</translation>
    </message>
    <message>
        <source>Вид округления. К ближайшему - естественное округление. Вверх - всегда округляется к большему числу. Вниз - всегда округляется к меньшему числу</source>
        <translation>Rounding type. Nearest - natural rounding. Ceil - always round to the upper value. Floor - always round to the lower value</translation>
    </message>
    <message>
        <source>Пропорционально-интегрально-дифференцирующий регулятор. ПИД-регулятор формирует управляющий сигнал, являющийся суммой трёх слагаемых, первое из которых пропорционально разности Цели и Измерения (ошибка), второе — интегралу ошибки, третье — производной ошибки.</source>
        <translation>A proportional–integral–derivative controller. The PID controller automatically compares the desired target value (Setpoint) with the actual value of the system (Measurement). The difference between these two values is called the Error value. The PID controller uses three control terms of proportional, integral and derivative influence on the controller output to apply accurate and optimal control.</translation>
    </message>
    <message>
        <source>Ошибке</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Измерению</source>
        <translation>Measurement</translation>
    </message>
    <message>
        <source>Коэффициент пропорциональной составляющей</source>
        <translation>Coefficient for the proportional term</translation>
    </message>
    <message>
        <source>Коэффициент интегрирующей составляющей</source>
        <translation>Coefficient for the integral term</translation>
    </message>
    <message>
        <source>Коэффициент дифференцирующей составляющей</source>
        <translation>Coefficient for the derivative term</translation>
    </message>
    <message>
        <source>Начальный вывод</source>
        <translation>Initial output</translation>
    </message>
    <message>
        <source>Начальное значение на Выводе узла</source>
        <translation>Initial Output value</translation>
    </message>
    <message>
        <source>Учитывать время</source>
        <translation>Timed</translation>
    </message>
    <message>
        <source>Рассчитывать интегрирующую и дифференцирующую составляющие с учетом времени. Если время не учитывается, то время между каждым выполнением узла принимается за 1 секунду</source>
        <translation>Calculate integral and derivative terms with respects to time passed between executions. If disabled, the time between executions is always assumed to be 1 second</translation>
    </message>
    <message>
        <source>Пропорция по</source>
        <translation>Proportional from</translation>
    </message>
    <message>
        <source>Позволяет рассчитывать пропорцию не от Ошибки (классический ПИД), а от Измерения. Может быть полезно для некоторых процессов</source>
        <translation>Allows to calculate proportional term not from Error (classic PID) but from Measurement. Could be helpful for some processes</translation>
    </message>
    <message>
        <source>Дифференциал по</source>
        <translation>Derivative from</translation>
    </message>
    <message>
        <source>Позволяет рассчитывать дифференциал не от Ошибки (классический ПИД), а от Измерения. Может быть полезно для некоторых процессов</source>
        <translation>Allows to calculate derivative term not from Error (classic PID) but from Measurement. Could be helpful for some processes</translation>
    </message>
    <message>
        <source>Цель</source>
        <translation>Setpoint</translation>
    </message>
    <message>
        <source>Целевое состояние системы, Измерение должно стремиться к этому значению</source>
        <translation>Target value of the system</translation>
    </message>
    <message>
        <source>Минимальная граница</source>
        <translation>Minimum output</translation>
    </message>
    <message>
        <source>Минимальное возможное значение Вывода. Ограничивает вывод и позволяет избежать перерегулирования</source>
        <translation>Minimum possible Output value. Limits output and helps avoid integral windup</translation>
    </message>
    <message>
        <source>Максимальная граница</source>
        <translation>Maximum output</translation>
    </message>
    <message>
        <source>Максимальное возможное значение Вывода. Ограничивает вывод и позволяет избежать перерегулирования</source>
        <translation>Maximum possible Output value. Limits output and helps avoid integral windup</translation>
    </message>
    <message>
        <source>Сброс интеграла</source>
        <translation>Reset integral</translation>
    </message>
    <message>
        <source>Сбрасывает накопленное значение интегрирующей составляющей на 0. Полезно при некоторых алгоритмах регулирования</source>
        <translation>Resets integral term to 0. Could be used to avoid overshoots</translation>
    </message>
    <message>
        <source>Измерение</source>
        <translation>Measurement</translation>
    </message>
    <message>
        <source>Текущее актуальное состояние системы</source>
        <translation>Current actual value of the system</translation>
    </message>
    <message>
        <source>Вывод</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Объединяет две строки в одну, добавляя вторую в конец первой</source>
        <translation>Concatenates two strings into one, adding the second in to the end of the first</translation>
    </message>
    <message>
        <source>Символ</source>
        <translation>Character</translation>
    </message>
    <message>
        <source>Выдает символ из строки по индексу. Если индекс находится за пределами строки, выдает отсутствие сигнала</source>
        <translation>Outputs the string&apos;s character by index. If index is out of bounds, outputs no signal</translation>
    </message>
    <message>
        <source>Подстрока</source>
        <translation>Substring</translation>
    </message>
    <message>
        <source>Выдает часть строки начиная с Индекса начала и с заданной Длиной. Если индекс или длина выходят за пределы строки, выдает или пустую строку или исходный текст, в зависимости от значений индекса и длины</source>
        <translation>Outputs a substring starting from Start index and with the given Length. If index of length are out of bounds, either outputs an empty string or original one, depending on index and length values</translation>
    </message>
    <message>
        <source>Поиск</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Ищет строку в исходной Строке, выдает найдена ли строка и ее положение, если есть</source>
        <translation>Finds a substring in the original string, outputs if the substring is found and its position</translation>
    </message>
    <message>
        <source>Замена</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Заменяет все случаи строки &apos;Заменить&apos; в исходной строке на строку &apos;На&apos; и выдает результат</source>
        <translation>Replaces all occurrences of the string &apos;Replace&apos; in the source string with the string &apos;With&apos; and outputs the result</translation>
    </message>
    <message>
        <source>Длина строки</source>
        <translation>String length</translation>
    </message>
    <message>
        <source>Выдает длину строки в символах</source>
        <translation>Outputs the string&apos;s length in characters</translation>
    </message>
    <message>
        <source>Операции со строками</source>
        <translation>String operations</translation>
    </message>
    <message>
        <source>Искать строку</source>
        <translation>Search for string</translation>
    </message>
    <message>
        <source>Регулярное выражение</source>
        <translation>Regular expression</translation>
    </message>
    <message>
        <source>Искать по регулярному выражению (PCRE-совместимый RegEx)</source>
        <translation>Search by a regular expression (PCRE-compatible RegEx)</translation>
    </message>
    <message>
        <source>Найдено</source>
        <translation>Found</translation>
    </message>
    <message>
        <source>Заменить</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>На</source>
        <translation>With</translation>
    </message>
    <message>
        <source>Заменить по регулярному выражению вместо обычной строки (PCRE-совместимый RegEx)</source>
        <translation>Replace by a regular expression (PCRE-compatible RegEx)</translation>
    </message>
    <message>
        <source>Переменная</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Хранит данные между выполнениями действия. Позволяет передавать данные &apos;назад&apos; по графу действия</source>
        <translation>Stores value between action executions. Allows to propagate the value &apos;backwards&apos; in action graph</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Данные для сохранения</source>
        <translation>Value to save</translation>
    </message>
    <message>
        <source>Начальное содержимое переменной, если на вход &apos;Сохранить&apos; еще не пришли данные</source>
        <translation>The initial value of this variable when the input &apos;Save&apos; doesn&apos;t yet have value</translation>
    </message>
    <message>
        <source>Загрузить</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Загружает и выдает текущее значение переменной</source>
        <translation>Loads and outputs the current value of the variable</translation>
    </message>
    <message>
        <source>Название переменной</source>
        <translation>Variable name</translation>
    </message>
    <message>
        <source>Уникальное название переменной в пределах этого действия. Все узлы с одинаковыми названиями относятся к одной переменной</source>
        <translation>Unique name of the variable in context of this action. All nodes with the same name refer to the same variable</translation>
    </message>
    <message>
        <source>Устанавливает &apos;Выход&apos; в зависимости от истинности входа &apos;Условие&apos;. Если условие истинно, то на выход выдается содержимое входа &apos;Если истина&apos;, иначе выдается содержимое входа &apos;Иначе&apos;. Если на любом из входов нет сигнала (или они не подключены), то на выходе тоже не будет сигнала, если выполнено условие для этого входа</source>
        <translation>Sets the &apos;Output&apos; to one of the inputs, depending of the value of &apos;Condition&quot;. If the condition is True, then the output would have the value of the &apos;If true&apos; input, otherwise it would have the value of &apos;Else&apos;. If an input has no signal (or is not connected), then the output would have no signal if the condition for this input is true</translation>
    </message>
    <message>
        <source>Ввод даты и времени</source>
        <translation>Date time input</translation>
    </message>
    <message>
        <source>Выдает время в строчном виде из полей даты и времени</source>
        <translation>Outputs time in string representation from the input fields</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Миллисекунды</source>
        <translation>Milliseconds</translation>
    </message>
    <message>
        <source>Дата, Год-Месяц-День в формате yyyy-MM-dd</source>
        <translation>Date, Year-Month-Day in yyyy-MM-dd format</translation>
    </message>
    <message>
        <source>Время, Час:Минута:Секунда в формате HH:mm:ss</source>
        <translation>Time, Hour:Minute:Second in HH:mm:ss format</translation>
    </message>
    <message>
        <source>Дата и время</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>Дата и время в одной строке с миллисекундами (формат yyyy-MM-dd HH:mm:ss.zzz)</source>
        <translation>Date and time in one string with milliseconds (yyyy-MM-dd HH:mm:ss.zzz format)</translation>
    </message>
    <message>
        <source>Системное время</source>
        <translation>System time</translation>
    </message>
    <message>
        <source>Выдает текущее время на сервере</source>
        <translation>Outputs the current server time</translation>
    </message>
    <message>
        <source>Год</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Месяц</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>День</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>Часы</source>
        <translation>Hours</translation>
    </message>
    <message>
        <source>Минуты</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Секунды</source>
        <translation>Seconds</translation>
    </message>
    <message>
        <source>Таймер</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Узел срабатывает с регулярным интервалом и запускает выполнение действия на каждое срабатывание</source>
        <translation>This node triggers with regular interval and executes the action on each trigger</translation>
    </message>
    <message>
        <source>Интервал, мс</source>
        <translation>Interval, ms</translation>
    </message>
    <message>
        <source>Запущен</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>Активность таймера. Позволяет приостановить таймер</source>
        <translation>Timer activity. Allows to pause the timer</translation>
    </message>
    <message>
        <source>Интервал</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>Сработал</source>
        <translation>Triggered</translation>
    </message>
    <message>
        <source>Истинное значение, если действие было запущено из-за этого таймера</source>
        <translation>Outputs True if the action was executed because of this timer</translation>
    </message>
    <message>
        <source>Количество срабатываний</source>
        <translation>Times triggered</translation>
    </message>
    <message>
        <source>Астрономическое время</source>
        <translation>Astronomical time</translation>
    </message>
    <message>
        <source>Выдает время заката и рассвета для часового пояса и заданного местоположения</source>
        <translation>Outputs the time of sunset and sunrise for the given time zone and coordinates</translation>
    </message>
    <message>
        <source>Официальный</source>
        <translation>Official</translation>
    </message>
    <message>
        <source>Гражданский</source>
        <translation>Civil</translation>
    </message>
    <message>
        <source>Навигационный</source>
        <translation>Nautical</translation>
    </message>
    <message>
        <source>Астрономический</source>
        <translation>Astronomical</translation>
    </message>
    <message>
        <source>Широта</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>Долгота</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Time zone</translation>
    </message>
    <message>
        <source>Время рассвета</source>
        <translation>Sunrise time</translation>
    </message>
    <message>
        <source>Время заката</source>
        <translation>Sunset time</translation>
    </message>
    <message>
        <source>Тип времени рассвета и заката, который вычисляется. Официальный - Солнце наиболее высоко, Астрономический - наиболее низко</source>
        <translation>The calculated type of sunset or sunrise. Where Official is when the Sun is the highest and Astronomical - where the Sun is the lowest</translation>
    </message>
    <message>
        <source>Дата, для которой вычисляется время рассвета и заката, Год-Месяц-День в формате yyyy-MM-dd</source>
        <translation>Date for the sunrise or sunset calculation. Year-Month-Day in  yyyy-MM-dd format</translation>
    </message>
    <message>
        <source>Широта местности, для которой вычисляется время рассвета и заката, в градусах. Северная широта положительная, южная - отрицательная</source>
        <translation>Latitude of the area in degrees. Northern latitude is positive, southern - negative</translation>
    </message>
    <message>
        <source>Долгота местности, для которой вычисляется время рассвета и заката, в градусах. Восточная долгота положительная, западная - отрицательная</source>
        <translation>The longitude of the area in degrees. Eastern longitude is positive, western - negative</translation>
    </message>
    <message>
        <source>Часовой пояс для расчёта времени рассвета и заката. Ожидается значение от -12 до 14. Если вход не подключен, используется текущий системный пояс</source>
        <translation>Time zone for sunset or sunrise calculation. The expected value is between -12 and 14. If the input is not connected, then the server&apos;s current time zone is used</translation>
    </message>
    <message>
        <source>Время рассвета, в формате HH:mm:ss</source>
        <translation>Sunrise time in HH:mm:ss format</translation>
    </message>
    <message>
        <source>Время заката, в формате HH:mm:ss</source>
        <translation>Sunset time in HH:mm:ss format</translation>
    </message>
    <message>
        <source>Время к строке</source>
        <translation>Time to string</translation>
    </message>
    <message>
        <source>Время из строки</source>
        <translation>Time from string</translation>
    </message>
    <message>
        <source>Сравнение времени</source>
        <translation>Time comparison</translation>
    </message>
    <message>
        <source>Разница</source>
        <translation>Difference</translation>
    </message>
    <message>
        <source>Добавление интервала</source>
        <translation>Add interval</translation>
    </message>
    <message>
        <source>Время к форматированной строке</source>
        <translation>Time to formatted string</translation>
    </message>
    <message>
        <source>Приводит время из отдельных компонентов в строковое представление. Строка времени в полном виде имеет вид yyyy-MM-dd HH:mm:ss.zzz. Где yyyy - полный год, MM - месяц с ведущим нулем, dd - день с ведущим нулем, HH - часы в 24-часовом формате с ведущим нулем, mm - минуты с ведущим нулем, ss - секунды с ведущим нулем и zzz - миллисекунды с ведущим нулем</source>
        <translation>Converts the time from integer components to a string representation. Full time string looks like yyyy-MM-dd HH:mm:ss.zzz. Where yyyy - full year, MM - month with leading zero, dd - day of month with leading zero, HH - hours in 24-hour format with leading zero, mm - minutes with leading zero, ss - seconds with leading zero, and zzz - milliseconds with leading zeroes</translation>
    </message>
    <message>
        <source>Разбирает время из строкового представления на компоненты</source>
        <translation>Extracts time components from a string representation</translation>
    </message>
    <message>
        <source>Сравнивает две точки во времени, где меньшей считается точка, которая была раньше. Если дата указана только у одного входного времени, дата другого времени считается такой же</source>
        <translation>Compares two points in time where the earlier point is lesser. If only one of input values has a date component, then the other value&apos;s date is assumed to be the same</translation>
    </message>
    <message>
        <source>Вычисляет и выдает разницу в миллисекундах между двумя точками во времени. Если дата указана только у одного входного времени, дата другого времени считается такой же</source>
        <translation>Calculates and outputs the difference between two points in time in milliseconds. If only one of input values has a date component, then the other value&apos;s date is assumed to be the same</translation>
    </message>
    <message>
        <source>Добавляет интервал (в миллисекундах) ко времени и выдает результат</source>
        <translation>Adds a millisecond interval to the time and outputs the result</translation>
    </message>
    <message>
        <source>Форматирует время в строку для отображения пользователю</source>
        <translation>Formats the time value to a readable string</translation>
    </message>
    <message>
        <source>Время строкой</source>
        <translation>Time as string</translation>
    </message>
    <message>
        <source>Первое время</source>
        <translation>First time</translation>
    </message>
    <message>
        <source>Второе время</source>
        <translation>Second time</translation>
    </message>
    <message>
        <source>Разница, мс</source>
        <translation>Difference, ms</translation>
    </message>
    <message>
        <source>Разница между первым и вторым временем, если первое время меньше второго, то разница положительная, иначе - отрицательная</source>
        <translation>The difference between the first and the second time. If the first time is lesser than the second, then the difference value is positive, otherwise it&apos;s negative</translation>
    </message>
    <message>
        <source>Интервал для добавления ко времени, в миллисекундах</source>
        <translation>The interval to add in milliseconds</translation>
    </message>
    <message>
        <source>Интервал для добавления ко времени</source>
        <translation>The interval to add</translation>
    </message>
    <message>
        <source>Строка времени, может содержать дату и время или только один из компонентов</source>
        <translation>Time string, can contain both date and time or only one of the components</translation>
    </message>
    <message>
        <source>Формат</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Локаль</source>
        <translation>Locale</translation>
    </message>
    <message>
        <source>Тип сравнения</source>
        <translation>Comparison type</translation>
    </message>
    <message>
        <source>Формат выходной строки. Синтаксис форматной строки следует синтаксису форматирования времени Qt (https://doc.qt.io/qt-6/qtime.html#toString, https://doc.qt.io/qt-6/qdate.html#toString)</source>
        <translation>Output string format. The syntax follows the Qt time format (https://doc.qt.io/qt-6/qtime.html#toString, https://doc.qt.io/qt-6/qdate.html#toString)</translation>
    </message>
    <message>
        <source>Код локали для форматирования дат и времени, если выбран формат, зависящий от локали. Может быть от двух букв обозначения языка, например &apos;ru&apos;, &apos;en&apos;, до более подробных спецификаций, например &apos;ru_RU&apos;, &apos;en_GB, &apos;en_US&apos; и т.д. Подробнее: https://doc.qt.io/qt-6/qlocale.html#QLocale-1</source>
        <translation>Locale code for date-time format, if the chosen format is dependent of the locale. It may be as short as the two letters of the language, ex. &apos;ru&apos;, &apos;en&apos;, or more detailed, ex. &apos;ru_RU&apos;, &apos;en_GB&apos;, &apos;en_US&apos; and so on. For more info see https://doc.qt.io/qt-6/qlocale.html#QLocale-1</translation>
    </message>
    <message>
        <source>Вложенные действия</source>
        <translation>Nested actions</translation>
    </message>
    <message>
        <source>Выполнять</source>
        <translation>Execute</translation>
    </message>
    <message>
        <source>PID</source>
        <translation>PID</translation>
    </message>
    <message>
        <source>Kp</source>
        <translation>Kp</translation>
    </message>
    <message>
        <source>Ki</source>
        <translation>Ki</translation>
    </message>
    <message>
        <source>Kd</source>
        <translation>Kd</translation>
    </message>
    <message>
        <source>Вывод в журнал</source>
        <translation>Log output</translation>
    </message>
    <message>
        <source>Выводит сообщение в системный журнал</source>
        <translation>Prints a message into system log</translation>
    </message>
    <message>
        <source>Универсальный ввод</source>
        <translation>Generic input</translation>
    </message>
    <message>
        <source>Получает список значений выводов со всех устройств зоны, которые имеют выводы с заданным именем</source>
        <translation>Collects a list of output values from all of zone&apos;s devices which have an output with the given name</translation>
    </message>
    <message>
        <source>Ввод с устройств зоны</source>
        <translation>Input from zone devices</translation>
    </message>
    <message>
        <source>Фильтр зон</source>
        <translation>Zones filter</translation>
    </message>
    <message>
        <source>Истинное значение, если действие было запущенно из-за изменения выходов устройств</source>
        <translation>Outputs True if the action was executed due to a device output change</translation>
    </message>
    <message>
        <source>Ручной режим работы</source>
        <translation>Manual mode</translation>
    </message>
    <message>
        <source>Список режимов устройств, где элемент истинен, если устройство в ручном режиме</source>
        <translation>Outputs a list of device control modes, where each element is True if the device is in manual control mode</translation>
    </message>
    <message>
        <source>Свойство</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>Имя вывода. Все устройства без данного вывода игнорируются. Название можно увидеть, если добавить узел индивидуального устройства и посмотреть описание нужного вывода</source>
        <translation>Device output name. All devices without this output are ignored. Output name could be found in the output description of a device node</translation>
    </message>
    <message>
        <source>Если истина, то действие будет выполняться при каждом изменении подключенных выходов</source>
        <translation>If True, the action would be executed on each change of the connected outputs</translation>
    </message>
    <message>
        <source>Если список не пуст, получает выводы только с устройств в выбранном списке зон. Если выбрана зона, которой действие не управляет, устройства из нее не будут учитываться</source>
        <translation>If the list is not empty, collects only outputs from the devices in the specified zones. If some of the zones in the list are not controlled by this action their devices are ignored</translation>
    </message>
    <message>
        <source>Универсальный вывод</source>
        <translation>Generic output</translation>
    </message>
    <message>
        <source>Задает значение вводов всем устройствам зоны, если они имеют вводы с таким названием.</source>
        <translation>Sets input values for all controlled devices if they have an input with the given name.</translation>
    </message>
    <message>
        <source>Вывод на устройства зоны</source>
        <translation>Output to zone devices</translation>
    </message>
    <message>
        <source>Если список не пуст, задает вводы только устройствам в выбранном списке зон. Если выбрана зона, которой действие не управляет, не будет никакого эффекта</source>
        <translation>If the list is not empty, sets inputs only for the devices in selected zones. If a selected zone is not controlled by this action, no input would be set</translation>
    </message>
    <message>
        <source>Имя ввода. Все устройства без данного ввода игнорируются. Название можно увидеть, если добавить узел индивидуального устройства и посмотреть описание нужного ввода</source>
        <translation>Input name. All devices without the given input ignored. To find the input name see description of an input on a device node</translation>
    </message>
    <message>
        <source>Установить режим работы</source>
        <translation>Set mode</translation>
    </message>
    <message>
        <source>Устанавливает режим работы (ручной/автоматический) для всех управляемых устройств этого действия</source>
        <translation>Sets the control mode (manual/auto) for all controlled devices of this action</translation>
    </message>
    <message>
        <source>Режим работы</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Ручной режим</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Авто режим</source>
        <translation>Auto mode</translation>
    </message>
    <message>
        <source>Устройство по типу</source>
        <translation>Device by type</translation>
    </message>
    <message>
        <source>Задает сущность устройства с возможным ограничением по типам устройств</source>
        <translation>Defines a device entity with an optional filter by device type</translation>
    </message>
    <message>
        <source>Ввод с одного устройства</source>
        <translation>Input from single device</translation>
    </message>
    <message>
        <source>Устройство</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Устройство вывода</source>
        <translation>Output device</translation>
    </message>
    <message>
        <source>Задает значения вводов для всех устройств заданного типа из зон, которыми управляет действие</source>
        <translation>Sets input values for all devices of a given type in controlled zones</translation>
    </message>
    <message>
        <source>Получает значения выводов со всех устройств этого типа из зон, которыми управляет действие, и выдает их в виде списка</source>
        <translation>Collects all output values from the devices of a given type from zones, which are controlled by this action, and outputs them as a list</translation>
    </message>
    <message>
        <source>Получает данные с заданного устройства. Действие не обязано управлять этим устройством, чтобы получать с него данные</source>
        <translation>Collects outputs and data from a device. Any device could be used, even ones not controlled by this action</translation>
    </message>
    <message>
        <source>Истинное значение, если действие было запущенно из-за изменения выходов устройства</source>
        <translation>Outputs True if the action was executed due to the device output change</translation>
    </message>
    <message>
        <source>Отслеживаемое устройство</source>
        <translation>The monitored device</translation>
    </message>
    <message>
        <source>Если истина, то действие будет выполняться при каждом изменении подключенных выходов устройства</source>
        <translation>If True, the action would be executed on each change of the device&apos;s connected outputs</translation>
    </message>
</context>
</TS>
