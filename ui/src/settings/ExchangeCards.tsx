// The tag CSV card and the library backup card of the settings dialog.

import { Download, List, Upload } from 'lucide-react';
import type { ReactNode } from 'react';
import { lastExportLine } from '../model/exchange';

export interface ExchangeCardsProps {
  lastExportAt: string | null;
  onExportTags: () => void;
  onImportTags: () => void;
  onExportLibrary: () => void;
  onImportLibrary: () => void;
}

function CardButton(props: { icon: ReactNode; children: ReactNode; onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={props.onClick}
      className="flex flex-1 items-center justify-center gap-2 rounded-lg bg-background/60 px-3 py-2 text-xs font-medium text-text-primary transition-colors hover:bg-accent hover:text-white"
    >
      {props.icon}
      <span className="text-center leading-tight">{props.children}</span>
    </button>
  );
}

function CardTitle(props: { icon: ReactNode; title: string; line: string }) {
  return (
    <div>
      <h3 className="flex items-center gap-2 text-sm font-semibold text-text-primary">
        {props.icon}
        {props.title}
      </h3>
      <p className="mt-1 text-xs leading-relaxed text-text-secondary">{props.line}</p>
    </div>
  );
}

/** "最終エクスポート: {label} ({date})", drawn from the stored time whenever the dialog draws. */
function LastExport({ stored }: { stored: string | null }) {
  const line = lastExportLine(stored, new Date());
  if (!line) return null;
  return (
    <p data-testid="last-export" className={`text-xs ${line.stale ? 'text-yellow-500' : 'text-text-secondary'}`}>
      最終エクスポート: <span className="font-medium">{line.label}</span> ({line.date})
    </p>
  );
}

export function ExchangeCards(props: ExchangeCardsProps) {
  return (
    <>
      <div className="flex flex-col gap-3 rounded-xl bg-surface-hover/60 p-4">
        <CardTitle
          icon={<List size={16} />}
          title="タグのインポート / エクスポート"
          line="グループ名とタグ名を CSV ファイルでやり取りできます"
        />
        <div className="mt-auto flex gap-2">
          <CardButton icon={<Download size={14} />} onClick={props.onExportTags}>
            エクスポート
          </CardButton>
          <CardButton icon={<Upload size={14} />} onClick={props.onImportTags}>
            インポート
          </CardButton>
        </div>
      </div>
      <div className="flex flex-col gap-3 rounded-xl bg-surface-hover/60 p-4">
        <CardTitle
          icon={<Upload size={16} />}
          title="ライブラリ全体のバックアップ"
          line="タグ・評価・サムネイル・プレイリストを 1 つの zip にまとめて書き出し / 読み込み (PC 移行用)"
        />
        <LastExport stored={props.lastExportAt} />
        <div className="mt-auto flex gap-2">
          <CardButton icon={<Download size={14} />} onClick={props.onExportLibrary}>
            ライブラリを
            <br />
            エクスポート
          </CardButton>
          <CardButton icon={<Upload size={14} />} onClick={props.onImportLibrary}>
            ライブラリを
            <br />
            インポート
          </CardButton>
        </div>
      </div>
    </>
  );
}
