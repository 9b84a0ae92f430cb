// Names of the downloaded chart files. The date is the current calendar day
// in UTC, so late-evening exports east of Greenwich carry the day before.

const pad2 = (n: number): string => String(n).padStart(2, '0')

/** `YYYY-MM-DD` of the UTC calendar day of `now`. */
export function utc_date(now: Date): string {
  return `${now.getUTCFullYear()}-${pad2(now.getUTCMonth() + 1)}-${pad2(now.getUTCDate())}`
}

export const png_file_name = (now: Date): string => `甘特图_${utc_date(now)}.png`
export const pdf_file_name = (now: Date): string => `甘特图_${utc_date(now)}.pdf`
