"""Runs the handlers' benchmark and the yardsticks, and prints both as a Markdown table. All times are medians."""

import datetime
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

import openpyxl
import pyarrow.feather
import pypinyin
import xlsxwriter

HEADER = ["票据名称", "出票单位", "日期", "金额", "付款单位", "收款单位", "用途", "备注"]
FIXED_WAITS = 0.5
YEAR = datetime.date.today().year


def make_units(count):
    """Name, account, bank and bank code."""
    towns, trades = "重庆 长沙 厦门 北京 成都 沈阳 杭州".split(), "机械 商贸 建材 食品 电子 物流".split()
    units = []
    for _ in range(count):
        town, brand = random.choice(towns), "".join(random.choices("青禾远山金泰华盛安平兴和长乐", k=3))
        units.append([f"{town}{brand}{random.choice(trades)}有限公司", f"{random.randrange(10**19):019}",
                      f"示例银行{town}支行", f"{random.randrange(10**12):012}"])
    return units


def make_bills(count):
    parties = ["|".join(unit) for unit in make_units(5000)]
    return [["示例进账单", "青禾商贸", datetime.date(YEAR, 1, 1) + datetime.timedelta(random.randrange(365)),
             random.randrange(10**8) / 100, random.choice(parties), random.choice(parties),
             random.choice(["货款", "运费", "设备租金", "往来款"]), f"合同{number}"] for number in range(count)]


def write_workbook(path, header, rows):
    with xlsxwriter.Workbook(path, {"default_date_format": "yyyy-mm-dd"}) as book:
        sheet = book.add_worksheet()
        for number, row in enumerate([header, *rows]):
            sheet.write_row(number, 0, row)


def write_formula_workbook(path, bills, as_arrays):
    """The bills with each 备注 a formula whose result is stored, in a workbook to be calculated on opening. With
    `as_arrays` every one of those is an array formula whose area runs from its row to the last one."""
    with xlsxwriter.Workbook(path, {"default_date_format": "yyyy-mm-dd"}) as book:
        sheet = book.add_worksheet()
        sheet.write_row(0, 0, HEADER)
        for number, bill in enumerate(bills, 1):
            sheet.write_row(number, 0, bill[:7])
            sheet.write_formula(number, 7, f'="合同"&{number}', None, f"合同{number}")
    if as_arrays:
        with zipfile.ZipFile(path) as book:
            parts = {item: book.read(item) for item in book.namelist()}
        last = len(bills) + 1
        parts["xl/worksheets/sheet1.xml"] = re.sub(
            rb'(<c r="H(\d+)"[^>]*>)<f>', lambda cell: cell[1] + b'<f t="array" ref="H%s:H%d">' % (cell[2], last),
            parts["xl/worksheets/sheet1.xml"])
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as book:
            for item, data in parts.items():
                book.writestr(item, data)


def read_workbook(path):
    for _ in openpyxl.load_workbook(path, read_only=True).active.iter_rows(values_only=True):
        pass


def rewrite_year(table_path):
    table = pyarrow.feather.read_table(table_path, memory_map=False).sort_by([("ID", "descending")])
    with open(table_path.with_suffix(".copy"), "wb") as file:
        pyarrow.feather.write_feather(table, file, compression="uncompressed")
        file.flush()
        os.fsync(file.fileno())


def timed(action, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def start_program(folder):
    """The first thing that the event loop does is to load the records, which makes the ID counter file."""
    shutil.rmtree(folder / "data", ignore_errors=True)
    with subprocess.Popen(folder / "tamosetup", env=os.environ | {"QT_QPA_PLATFORM": "offscreen"},
                          stderr=subprocess.DEVNULL) as program:
        while not (folder / "data/yearly/.id").exists():
            assert program.poll() is None, "the program did not start"
            time.sleep(0.002)
        program.kill()


def run_handlers(build, folder):
    """Seconds by benchmark name, and the peak memory in MB."""
    output = subprocess.run([build / "bench/corvane_bench", folder, "--benchmark_format=json"], check=True,
                            stdout=subprocess.PIPE).stdout
    runs = [run for run in json.loads(output)["benchmarks"] if run["run_type"] == "iteration"]
    times = {}
    for run in runs:
        times.setdefault(run["name"].split("/")[0], []).append(run["real_time"] / 1e9)
    return {name: statistics.median(each) for name, each in times.items()}, runs[-1]["peak_mb"]


def main(build, folder):
    random.seed(1)
    bills = make_bills(100_000)
    writing = timed(lambda: write_workbook(folder / "bills-100000.xlsx", HEADER, bills), 3)
    write_workbook(folder / "bills-10000.xlsx", HEADER, make_bills(10_000))
    write_formula_workbook(folder / "formulas.xlsx", bills[:20_000], False)
    write_formula_workbook(folder / "array-formulas.xlsx", bills[:20_000], True)
    write_workbook(folder / "units.xlsx", ["单位名称", "银行账号", "开户银行", "银行行号"], make_units(50_000))
    reading = timed(lambda: read_workbook(folder / "bills-100000.xlsx"), 3)
    converting = timed(lambda: ["".join(pypinyin.lazy_pinyin(bill[4])) for bill in bills], 1)

    ours, peak_mb = run_handlers(build, folder)
    year = folder / "year.feather"
    pyarrow.feather.write_feather(
        pyarrow.feather.read_table(folder / f"data/yearly/data_{YEAR}.feather").slice(0, 100_000), year,
        compression="uncompressed")
    rewriting = timed(lambda: rewrite_year(year), 7)

    program = folder / "installed"
    subprocess.run(["cmake", "--install", build, "--prefix", program], check=True, stdout=subprocess.DEVNULL)
    starting = timed(lambda: start_program(program), 5)

    rows = [
        ("import 100,000 rows", ours["import"], 0.5 * reading, "0.5 × openpyxl reading them"),
        ("export them", ours["export"], 0.5 * writing, "0.5 × XlsxWriter writing them"),
        ("open the year", ours["open"], 3 * rewriting, "3 × pyarrow reading, sorting and writing it"),
        ("save one record", ours["save"], 3 * rewriting, "the same"),
        ("delete one", ours["delete"], 3 * rewriting, "the same"),
        ("query by text and amount", ours["query"], rewriting, "1 × that"),
        ("first pinyin sort", ours["sort"], 0.1 * converting, "0.1 × pypinyin converting the column"),
        ("import 100,000 rows", ours["import"], 12 * ours["import_small"], "12 × importing 10,000"),
        ("import 20,000 rows whose 备注 are array formulas, each to the last row", ours["import_array_formulas"],
         1.25 * ours["import_formulas"], "1.25 × the same with plain formulas"),
        ("print 1,000 bills to PDF", ours["print"], 12 * ours["print_small"], "12 × printing 100"),
        ("start", starting, FIXED_WAITS + 0.5, "the two fixed waits + 0.5 s"),
        ("sort by date, half of the rows selected", ours["sort_by_date_half_selected"], 2 * ours["sort_by_date"],
         "2 × the same sort with none selected"),
        ("sort by amount, half of the rows selected", ours["sort_by_amount_half_selected"],
         2 * ours["sort_by_amount"], "the same"),
        ("a shift-click to the last row after that sort", ours["shift_click_after_sort"],
         ours["sort_by_amount_half_selected"], "1 × that sort"),
        ("delete 1,000 that another copy removed", ours["delete_removed"], ours["delete_stored"],
         "1 × deleting 1,000 stored ones"),
    ]
    print("| action | measured | at most | which is |\n|---|--:|--:|---|")
    for action, measured, limit, meaning in rows:
        print(f"| {action} | {measured:.3f} s | {limit:.3f} s | {meaning}{'' if measured <= limit else ' (missed)'} |")
    print(f"| peak memory | {peak_mb:.0f} MB | 400 MB | {'' if peak_mb <= 400 else '(missed) '}|")
    print(f"| import 10,000 rows into the full year | {ours['import_more']:.3f} s | | |")
    print(f"| import 50,000 units into a list of 50,000 | {ours['import_units']:.3f} s | | |")


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as scratch:
        main(Path(sys.argv[1]).resolve(), Path(scratch))
